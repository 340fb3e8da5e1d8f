// Reading the benchmark positions.
#include "match/BenchPositions.h"

#include <fstream>
#include <string>

namespace bench {
namespace {

using match::Board;

// Each character is the count of one slot, so a slot holds at most 15. On failure the slots before
// the bad digit are already written, and the caller must drop the counts.
bool ReadCounts(const std::string& digits, Board::Counts& counts)
{
    if (digits.size() != counts.size()) {
        return false;
    }
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A digit's place in the string is its value, so "c" gives 12; capitals are not found and
        // fail.
        const std::size_t value = std::string("0123456789abcdef").find(digits[i]);
        if (value == std::string::npos) {
            return false;
        }
        counts[i] = static_cast<int>(value);
    }
    return true;
}

// Lines "<kind> <26 hex digits of the side to move> <26 of the other side>"; "#" starts a comment.
PositionSets Load()
{
    PositionSets sets;
    std::ifstream file(std::string(BG_BENCH_DIR) + "/match/data/positions.txt");
    std::string kind;
    std::string mover;
    std::string other;
    // A file that did not open fails the first read, which leaves both sets empty.
    while (file >> kind) {
        if (kind.starts_with("#")) {
            std::getline(file, kind);
            continue;
        }
        Board::Counts moverCounts{};
        Board::Counts otherCounts{};
        // One bad record discards everything read so far, so a benchmark never runs on part of the
        // positions.
        if (!(file >> mover >> other) || !ReadCounts(mover, moverCounts) || !ReadCounts(other, otherCounts)) {
            return {};
        }
        (kind == "contact" ? sets.contact : sets.race).emplace_back(moverCounts, otherCounts);
    }
    return sets;
}

} // namespace

const PositionSets& Positions()
{
    static const PositionSets sets = Load();
    return sets;
}

std::vector<std::array<int, 4>> AllRolls()
{
    std::vector<std::array<int, 4>> rolls;
    for (int high = 1; high <= 6; ++high) {
        // Keeping low at or below high lists 5-2 but not 2-5, which makes 1 + 2 + ... + 6 = 21
        // rolls.
        for (int low = 1; low <= high; ++low) {
            rolls.push_back(high == low ? std::array<int, 4>{ high, high, high, high }
                                        : std::array<int, 4>{ high, low, -1, -1 });
        }
    }
    return rolls;
}

} // namespace bench
