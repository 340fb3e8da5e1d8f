// The rules benchmark's fixed positions (bench/match/data/positions.txt) and the 21 rolls, shared
// by every benchmark that works on positions.
#pragma once

#include <array>
#include <vector>

#include "match/Board.h"

namespace bench {

struct PositionSets {
    // The side to move is Board::PLAYER_USER in each.
    std::vector<match::Board> contact;
    std::vector<match::Board> race;
};

// Read once; empty sets when the file is missing or malformed.
const PositionSets& Positions();

// Every roll as dice slots: the two numbers, or four of a double.
std::vector<std::array<int, 4>> AllRolls();

} // namespace bench
