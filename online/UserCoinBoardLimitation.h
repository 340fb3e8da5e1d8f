// Keeps rich players of low level off the cheap boards: for one board and one
// band of levels, a balance above the threshold bars the player. The table of
// these rules the match-maker asks is built by Rules().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online/BoardLimitation.h"

namespace Kestrune {

class UserCoinBoardLimitation : public BoardLimitation {
public:
    UserCoinBoardLimitation(
        int minUserLevel, int maxUserLevel, std::int64_t minCoins, std::string targetBoard);

    bool IsLimited(
        const DatabaseEntities::Profile& profile, const DatabaseEntities::Board& board) const override;

    // Band by band from the lowest levels, and within a band board by board:
    // 119 rules over levels 1 to 99 and boards "01" to "15".
    static std::vector<std::unique_ptr<BoardLimitation>> Rules();

    const int userLevelMin;
    const int userLevelMax;
    // Equal is allowed; above bars.
    const std::int64_t minCoins;
    // The board's two-digit number, "01" to "15".
    const std::string targetBoard;
};

} // namespace Kestrune
