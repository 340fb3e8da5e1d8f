// The rule and its table.
#include "online/UserCoinBoardLimitation.h"

#include <array>
#include <cstdio>

#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/LevelUpManager.h"

namespace Kestrune {
namespace {

// Builds a table of level bands and flattens it into one rule object per band and board. A
// threshold's position in its band is its board number less one, so the order of the lists carries
// meaning. Each rule then judges a player alone, and a board beyond the end of a band's list has
// no rule there.
struct Band {
    int minLevel;
    int maxLevel;
    // Thresholds for boards "01" upward; band k holds k + 1 of them.
    std::vector<std::int64_t> thresholds;
};

// The thresholds the top boards share from the band that reaches them.
constexpr std::array<std::int64_t, 9> HIGH_BOARDS{ 2880000, 12000000, 24000000, 48000000, 192000000,
    960000000, 1920000000, 3840000000, 7680000000 };

// Appends the first highCount shared thresholds to the band's own: five values and a count of 2
// give seven, for boards "01" to "07". The count must not exceed the size of HIGH_BOARDS, or the
// copy reads past its end.
std::vector<std::int64_t> Cheap(std::initializer_list<std::int64_t> values, std::size_t highCount)
{
    std::vector<std::int64_t> thresholds(values);
    thresholds.insert(
        thresholds.end(), HIGH_BOARDS.begin(), HIGH_BOARDS.begin() + static_cast<std::ptrdiff_t>(highCount));
    return thresholds;
}

std::vector<Band> Bands()
{
    std::vector<Band> bands{
        { 1, 3, { 125000, 250000 } },
        { 4, 5, { 15000, 30000, 170000 } },
        { 6, 7, { 10000, 25000, 85000, 240000 } },
        { 8, 9, { 7000, 14000, 50000, 200000, 720000 } },
        { 10, 12, Cheap({ 7000, 14000, 35000, 175000, 350000 }, 1) },
        { 13, 15, Cheap({ 7000, 15000, 38000, 185000, 375000 }, 2) },
        { 16, 20, Cheap({ 8000, 16000, 40000, 200000, 400000 }, 3) },
        { 21, 25, Cheap({ 10000, 20000, 50000, 250000, 500000 }, 4) },
        { 26, 30, Cheap({ 10000, 20000, 60000, 300000, 600000 }, 5) },
    };
    // From level 31 the cheap boards keep one set of thresholds; each band reaches one board higher.
    struct RichBand {
        int minLevel;
        int maxLevel;
        std::size_t highCount;
    };
    for (const auto& [minLevel, maxLevel, highCount] : std::array<RichBand, 5>{
             { { 31, 40, 6 }, { 41, 50, 7 }, { 51, 60, 8 }, { 61, 70, 9 }, { 71, 99, 9 } } }) {
        auto thresholds = Cheap({ 15000, 30000, 75000, 375000, 750000 }, highCount);
        // The last two bands both use all nine shared thresholds; this extra one gives the last
        // band its fifteenth, 5 + 9 + 1.
        if (minLevel == 71) {
            thresholds.push_back(30720000000);
        }
        bands.push_back({ minLevel, maxLevel, std::move(thresholds) });
    }
    return bands;
}

std::string TwoDigits(std::size_t number)
{
    std::array<char, 8> text{};
    // Pads to two digits because IsLimited compares board names as text: 7 must become "07".
    std::snprintf(text.data(), text.size(), "%02zu", number);
    return text.data();
}

} // namespace

UserCoinBoardLimitation::UserCoinBoardLimitation(
    int minUserLevel, int maxUserLevel, std::int64_t minCoins, std::string targetBoard)
    : userLevelMin(minUserLevel)
    , userLevelMax(maxUserLevel)
    , minCoins(minCoins)
    , targetBoard(std::move(targetBoard))
{
}

bool UserCoinBoardLimitation::IsLimited(
    const DatabaseEntities::Profile& profile, const DatabaseEntities::Board& board) const
{
    if (board.GetBinaryName() != targetBoard) {
        return false;
    }
    const int level = LevelUpManager::XPsToLevel(profile.XP);
    // Both level bounds are inclusive. At level 4, board "01" bars a balance of 15001 but not one
    // of 15000.
    return userLevelMin <= level && level <= userLevelMax && profile.CoinBalance > minCoins;
}

std::vector<std::unique_ptr<BoardLimitation>> UserCoinBoardLimitation::Rules()
{
    std::vector<std::unique_ptr<BoardLimitation>> rules;
    // The loop keeps the temporary table alive until it ends; the rules copy what they need from
    // it.
    for (const auto& band : Bands()) {
        for (std::size_t board = 0; board < band.thresholds.size(); ++board) {
            rules.push_back(std::make_unique<UserCoinBoardLimitation>(
                band.minLevel, band.maxLevel, band.thresholds[board], TwoDigits(board + 1)));
        }
    }
    return rules;
}

} // namespace Kestrune
