// Positions and plays as short texts in the rules-engine tests: "u:24x2,13x5 o:6x5" lists each
// player's counts in its own numbering (25 the bar); checkers not listed are borne off.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "match/Board.h"

namespace match::test {

Board ParseBoard(std::string_view text);
std::string BoardText(const Board& board);
std::vector<std::string> Patterns(const Board::Plays& plays);

} // namespace match::test
