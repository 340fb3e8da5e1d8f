// Plays seeded games of random legal plays and writes the first distinct contact and race positions
// they pass through, each from the side to move, for the rules-engine benchmark.
#include <CLI/CLI.hpp>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>

#include "match/Board.h"

namespace {

using match::Board;

// The highest index, bar included, holding one of the side's checkers; 0 when all are off.
int Farthest(const Board::Counts& counts)
{
    // Searches down from the bar, so the first occupied index is the answer. Index 0 is left out
    // because checkers borne off no longer take part.
    for (int index = Board::BAR; index > Board::BEAR_OFF; --index) {
        if (counts[index] > 0) {
            return index;
        }
    }
    return 0;
}

// The sides can still meet while the user's last checker and the opponent's last checker have not
// passed each other.
bool IsContact(const Board& board)
{
    // Each side counts from its own home, so the opponent's point p is the user's point 25 - p.
    // Farthest checkers on 10 and 14 give 24: the opponent's stands on the user's 11, already
    // past. With 10 and 16 it stands on 9, and the sum of 26 means contact.
    return Farthest(board.checkers[Board::PLAYER_USER]) + Farthest(board.checkers[Board::PLAYER_OPPONENT])
        > 24;
}

std::string Digits(const Board::Counts& counts)
{
    std::string digits;
    for (const int count : counts) {
        // One character per index keeps the lines equally long. A side has at most 15 checkers, so
        // a count fits one digit up to f.
        digits += "0123456789abcdef"[count];
    }
    return digits;
}

Board Opening()
{
    Board::Counts side{};
    side[24] = 2;
    side[13] = 5;
    side[8] = 3;
    side[6] = 5;
    // Both sides get the same 15 checkers, since each counts the points from its own end.
    return Board(side, side);
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{ "Writes the rules-engine benchmark positions" };
    unsigned seed = 1;
    int count = 1000;
    std::string output;
    app.add_option("--seed", seed, "seed of the self-play");
    app.add_option("--count", count, "positions of each kind");
    app.add_option("--out", output, "file to write (standard output when absent)");
    // This macro returns from main on a bad option and also after printing the help.
    CLI11_PARSE(app, argc, argv);

    // The output sequence of mt19937 is fixed by the C++ standard. Plain remainders below, unlike
    // the library's distributions, keep the dice equal on different standard libraries for a given
    // seed.
    std::mt19937 random(seed);
    std::set<std::pair<bool, std::string>> seen;
    std::array<std::vector<std::string>, 2> lines; // contact, race
    Board board = Opening();
    int mover = Board::PLAYER_USER;
    // Games go on until both lists are full. A count of 0 skips the loop and writes just the
    // header.
    while (static_cast<int>(lines[0].size()) < count || static_cast<int>(lines[1].size()) < count) {
        const int high = static_cast<int>(random() % 6) + 1;
        const int low = static_cast<int>(random() % 6) + 1;
        // A double is played four times; otherwise -1 fills the two unused places.
        const std::array<int, 4> dice = high == low ? std::array<int, 4>{ high, high, high, high }
                                                    : std::array<int, 4>{ high, low, -1, -1 };
        const Board::Plays plays = board.GetPossiblePlays(mover, dice, true);
        // With no legal play the board stays as it is and the turn passes.
        if (plays.Count() > 0) {
            board.MoveChecker(mover, plays.Get(static_cast<int>(random() % plays.Count())));
        }
        mover = Board::GetOpposingPlayer(mover);
        // The mover has already been switched, so the opposing player here is the one who just
        // played. A finished game is not recorded.
        if (board.checkers[Board::GetOpposingPlayer(mover)][Board::BEAR_OFF] == Board::NUM_CHECKERS) {
            board = Opening();
            mover = Board::PLAYER_USER;
            continue;
        }
        // Puts the side to move first, so equal situations give the same line whichever player is
        // on turn.
        const Board position(board.checkers[mover], board.checkers[Board::GetOpposingPlayer(mover)]);
        const bool contact = IsContact(position);
        const std::string line = Digits(position.checkers[0]) + " " + Digits(position.checkers[1]);
        std::vector<std::string>& kind = lines[contact ? 0 : 1];
        // The size test comes first, so positions of a full kind are no longer added to the set.
        // insert reports false for a repeat, also one from an earlier game.
        if (static_cast<int>(kind.size()) < count && seen.insert({ contact, line }).second) {
            kind.push_back(line);
        }
    }

    // The file is opened only after the play is done, so a bad path shows up at the end.
    std::ofstream file;
    if (!output.empty()) {
        file.open(output);
        if (!file) {
            std::cerr << "cannot write " << output << "\n";
            return 1;
        }
    }
    std::ostream& out = output.empty() ? std::cout : file;
    out << "# Rules-engine benchmark positions: " << count << " contact and " << count
        << " race positions from seeded self-play of random legal plays (tools/benchpositions, seed " << seed
        << ").\n# Each line: kind, then the counts of the side to move and of the other side at indices 0"
           " (borne off) to 25 (bar), one hex digit each.\n";
    for (const char* kind : { "contact", "race" }) {
        for (const std::string& line : lines[kind[0] == 'c' ? 0 : 1]) {
            out << kind << " " << line << "\n";
        }
    }
    return 0;
}
