// One search or duel of the player, from the board tap (or the duel request)
// until the match's result has been stored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "online/FriendItemModel.h"

class GameMatch;
namespace DatabaseEntities {
class Board;
}

namespace Kestrune {

class StakeEscrow;

class GameSession {
public:
    static constexpr int CREATED = 0;
    static constexpr int SEARCHING = 1;
    static constexpr int MATCHED = 2;
    static constexpr int RESULT_HANDLED = 3;
    static constexpr int REJECTED = 4;
    static constexpr int CANCELLED = 5;

    std::int64_t id = 0;
    std::shared_ptr<DatabaseEntities::Board> board;
    bool isFriendRequest = false;
    int mState = CREATED;
    // Set once the server has paired the player.
    std::string matchId;
    // Set once the match has been read.
    std::shared_ptr<GameMatch> match;
    // The duel partner.
    std::shared_ptr<FriendItemModel> friend_;
    // A duel request's server time in ms (the requester's once written); 0 before.
    std::int64_t requestTime = 0;
    // The stake held for this session; none before it was asked for.
    std::shared_ptr<StakeEscrow> escrow;

    int state() const { return mState; }
    bool isActive() const { return mState == SEARCHING || mState == MATCHED; }
    bool isSearching() const { return mState == SEARCHING; }
};

} // namespace Kestrune
