// Reading and writing the short position texts of the rules-engine tests.
#include "tests/match/BoardText.h"

#include <stdexcept>

namespace match::test {
namespace {

// Reads items such as 13x5, an index and a count; a repeated index adds up. Checkers not listed
// count as borne off, so 25x2 gives 13 on index 0 and an empty list gives 15.
Board::Counts ParseCounts(std::string_view list)
{
    Board::Counts counts{};
    int listed = 0;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string item(list.substr(0, comma));
        // The last item needs its own branch: npos + 1 wraps to 0, so substr would return the same
        // list again and the loop would not end.
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        const std::size_t times = item.find('x');
        if (times == std::string::npos) {
            throw std::invalid_argument("position item without 'x': " + item);
        }
        const int index = std::stoi(item.substr(0, times));
        const int count = std::stoi(item.substr(times + 1));
        // Checked before the index reaches the array, whose last slot is the bar.
        if (index < 0 || index > Board::BAR || count < 0) {
            throw std::invalid_argument("bad position item: " + item);
        }
        counts[index] += count;
        listed += count;
    }
    if (listed > Board::NUM_CHECKERS) {
        throw std::invalid_argument("more than fifteen checkers");
    }
    // Added, not assigned, so an explicit 0x12 is kept and text from BoardText can be parsed
    // again.
    counts[Board::BEAR_OFF] += Board::NUM_CHECKERS - listed;
    return counts;
}

// Writes from the bar down to index 0 and skips empty points.
std::string CountsText(const Board::Counts& counts)
{
    std::string text;
    for (int index = Board::BAR; index >= Board::BEAR_OFF; --index) {
        if (counts[index] > 0) {
            if (!text.empty()) {
                text += ',';
            }
            text += std::to_string(index);
            text += 'x';
            text += std::to_string(counts[index]);
        }
    }
    return text;
}

} // namespace

Board ParseBoard(std::string_view text)
{
    const std::size_t user = text.find("u:");
    const std::size_t opponent = text.find(" o:");
    if (user != 0 || opponent == std::string_view::npos) {
        throw std::invalid_argument("position must read 'u:... o:...'");
    }
    // For "u:25x2 o:6x2" the separator is at 6, so the lists are the 4 characters from 2 and the
    // rest from 9.
    return Board(ParseCounts(text.substr(2, opponent - 2)), ParseCounts(text.substr(opponent + 3)));
}

std::string BoardText(const Board& board)
{
    return "u:" + CountsText(board.checkers[Board::PLAYER_USER])
        + " o:" + CountsText(board.checkers[Board::PLAYER_OPPONENT]);
}

std::vector<std::string> Patterns(const Board::Plays& plays)
{
    std::vector<std::string> patterns;
    for (const Board::Play& play : plays) {
        patterns.push_back(play.movePattern());
    }
    return patterns;
}

} // namespace match::test
