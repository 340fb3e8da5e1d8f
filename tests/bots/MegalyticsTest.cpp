// Bot profiles: a new player's level-1 bot, levels and coins within the board's band, handles of
// exactly eleven characters, avatars and names of the drawn gender, and the same profile from
// the same seeds.
#include "bots/Megalytics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "core/LevelUpManager.h"

namespace bots {
namespace {

using DatabaseEntities::Profile;
using Gender = Megalytics::Gender;

// The sample is large enough that tests which count distinct draws, such as 13 levels or all
// flags, see every value. The seeds are the fixed run 1 to 2000, so a result is repeatable; a
// smaller sample could miss a rare value and fail those exact counts.
constexpr std::uint64_t SEEDS = 2000;

DatabaseEntities::Board BoardWithId(const std::string& id)
{
    DatabaseEntities::Board board;
    board.ID = id;
    return board;
}

Profile PlayerWithXP(std::int64_t xp)
{
    Profile player;
    player.XP = xp;
    return player;
}

// One number fixes the whole profile. The two generators are seeded a million apart, so with seeds
// up to 2000 the second never gets a seed that the first uses in another round.
Profile Generate(const std::string& boardId, const Profile* player, std::uint64_t seed)
{
    engine::Random random(seed);
    engine::Random shared(seed + 1000000);
    return Megalytics::GenerateProfile(BoardWithId(boardId), player, random, shared);
}

// Tests only length and prefix, so a handle with wrong characters in the middle still passes here;
// the letters are checked by the hash test below.
bool IsHandle(const std::string& name)
{
    return name.size() == static_cast<std::size_t>(Megalytics::MEGA_NAME_LENGTH) && name.starts_with("PL");
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(MegalyticsTest, ANewPlayerMeetsALevelOneBot)
{
    const Profile newPlayer = PlayerWithXP(0);
    // "b-15" has a band starting at level 80 and "01" is no known board, yet both must give level
    // 1: the rule for new players comes before any band.
    for (const char* boardId : { "b-01", "b-09", "b-15", "01" }) {
        // A profile with no XP and no profile at all both count as new. The cast gives both list
        // entries one type, without which the loop's list does not compile.
        for (const Profile* player : { &newPlayer, static_cast<const Profile*>(nullptr) }) {
            for (std::uint64_t seed = 1; seed <= 50; ++seed) {
                const Profile bot = Generate(boardId, player, seed);
                EXPECT_EQ(bot.XP, LevelUpManager::LevelToXP(1));
                EXPECT_TRUE(bot.CoinBalance == 200 || bot.CoinBalance == 300) << bot.CoinBalance;
                EXPECT_TRUE(IsHandle(bot.Name)) << bot.Name;
                EXPECT_EQ(bot.AvatarId, "00");
            }
        }
    }
}

TEST(MegalyticsTest, LevelsAndCoinsFollowTheBoard)
{
    // Some XP is needed to get past the new-player rule; otherwise the board's band would not be
    // used.
    const Profile player = PlayerWithXP(5000);
    std::set<std::int64_t> xps;
    for (std::uint64_t seed = 1; seed <= SEEDS; ++seed) {
        const Profile bot = Generate("b-09", &player, seed);
        const std::int32_t level = LevelUpManager::XPsToLevel(bot.XP);
        EXPECT_GE(level, 25);
        EXPECT_LE(level, 37);
        // Converting the XP to a level and back must give the same number, so a bot stands exactly
        // at the start of its level and never partway through.
        EXPECT_EQ(bot.XP, LevelUpManager::LevelToXP(level));
        xps.insert(bot.XP);
        EXPECT_EQ(bot.CoinBalance % 10, 0);
        // The lower bound can be reached and the upper one cannot. Rounding down to tens cannot
        // fall below 26710, because that number already ends in zero.
        EXPECT_GE(bot.CoinBalance, 26710);
        EXPECT_LT(bot.CoinBalance, 165000);
    }
    // Levels 25 to 37 are 37 - 25 + 1 = 13 values. A draw that left out its upper end would give
    // 12.
    EXPECT_EQ(xps.size(), 13u) << "every level of the band, both ends included";
}

TEST(MegalyticsTest, AnUnknownBoardTakesTheFirstBoardsBand)
{
    const Profile player = PlayerWithXP(5000);
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        // "01" lacks the "b-" form and matches no board, so the band of "b-01" applies instead of
        // an error.
        const Profile bot = Generate("01", &player, seed);
        const std::int32_t level = LevelUpManager::XPsToLevel(bot.XP);
        EXPECT_GE(level, 2);
        EXPECT_LE(level, 6);
        EXPECT_GE(bot.CoinBalance, Megalytics::BOARD_1_MONEY_MIN);
        EXPECT_LT(bot.CoinBalance, Megalytics::BOARD_1_MONEY_MAX);
    }
}

TEST(MegalyticsTest, AboutSixInTenBearAHandleTheRestANameOfTheirCountryAndGender)
{
    const Profile player = PlayerWithXP(5000);
    const auto& female = Megalytics::Avatars(Gender::Female);
    int handles = 0;
    std::set<std::string> countries;
    for (std::uint64_t seed = 1; seed <= SEEDS; ++seed) {
        const Profile bot = Generate("b-03", &player, seed);
        countries.insert(bot.CountryCode);
        // The text has a leading zero, as in "05"; std::stoi reads it in base ten, giving 5.
        const int avatar = std::stoi(bot.AvatarId);
        // The gender is worked out from the avatar: an id in the female list means female,
        // anything else is taken as male. The next check then catches an id that is in neither
        // list.
        const Gender gender
            = std::find(female.begin(), female.end(), avatar) != female.end() ? Gender::Female : Gender::Male;
        const auto& avatars = Megalytics::Avatars(gender);
        EXPECT_NE(std::find(avatars.begin(), avatars.end(), avatar), avatars.end()) << bot.AvatarId;
        if (IsHandle(bot.Name)) {
            ++handles;
        } else {
            // A name that is no handle must come from the list for both the bot's country and the
            // gender of its avatar, so the three draws have to agree.
            EXPECT_TRUE(Contains(Megalytics::GetNames(bot.CountryCode, gender), bot.Name))
                << bot.Name << " of " << bot.CountryCode;
        }
    }
    // The limits are 2000 * 55 / 100 = 1100 and 1300 around an expected 1200. Multiplying first
    // keeps the integer division from giving zero.
    EXPECT_GT(handles, static_cast<int>(SEEDS) * 55 / 100);
    EXPECT_LT(handles, static_cast<int>(SEEDS) * 65 / 100);
    EXPECT_EQ(countries.size(), Megalytics::GetFlags().size());
}

TEST(MegalyticsTest, TheSameSeedsGiveTheSameProfile)
{
    const Profile player = PlayerWithXP(5000);
    // These values are pinned. Adding, removing or reordering a random draw in the generator
    // shifts all later draws and changes them, even if the profile still fits its band.
    const Profile bot = Generate("b-05", &player, 42);
    EXPECT_EQ(bot, Generate("b-05", &player, 42));
    EXPECT_EQ(bot.CountryCode, "ru");
    EXPECT_EQ(bot.Name, "Yaroslav");
    EXPECT_EQ(bot.AvatarId, "05");
    EXPECT_EQ(bot.XP, LevelUpManager::LevelToXP(22));
    EXPECT_EQ(bot.CoinBalance, 15750);
    const Profile newcomer = Generate("b-05", nullptr, 7);
    EXPECT_EQ(newcomer.CountryCode, "ru");
    EXPECT_EQ(newcomer.Name, "PL214573596");
    EXPECT_EQ(newcomer.AvatarId, "00");
    EXPECT_EQ(newcomer.CoinBalance, 200);
}

TEST(MegalyticsTest, HandlesAreElevenCharactersWhateverTheHash)
{
    engine::Random random(9);
    struct Row {
        std::int32_t hash;
        int number;
        const char* prefix;
    };
    // The name is "PL", the absolute hash, the number, then random letters, cut at eleven
    // characters. Hash 5 and number 3 give "PL53" and seven letters; 123456789 fills all eleven
    // places, so its number 123 is cut off.
    const Row rows[] = {
        // "PL2147483648" and the number: the most negative hash has an absolute value in 64 bits.
        { std::numeric_limits<std::int32_t>::min(), 5, "PL214748364" },
        { -123456789, 998, "PL123456789" },
        { 123456789, 123, "PL123456789" },
        { 5, 3, "PL53" },
        { 0, 0, "PL00" },
    };
    for (const Row& row : rows) {
        const std::string name = Megalytics::MegaNameFrom(row.hash, row.number, random);
        EXPECT_EQ(name.size(), 11u) << name;
        EXPECT_TRUE(name.starts_with(row.prefix)) << name;
        // Starts after the fixed part, so for an eleven-character prefix the loop does not run.
        for (std::size_t i = std::string(row.prefix).size(); i < name.size(); ++i) {
            EXPECT_TRUE(name[i] >= 'A' && name[i] <= 'Z') << name;
        }
    }
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        engine::Random names(seed);
        EXPECT_TRUE(IsHandle(Megalytics::RandomMegaName(names)));
    }
}

TEST(MegalyticsTest, RandomStringsUseOneCaseOfTheAlphabet)
{
    engine::Random random(4);
    const std::string upper = Megalytics::RandomString(random, 500, Megalytics::LetterCase::Upper);
    const std::string lower = Megalytics::RandomString(random, 500, Megalytics::LetterCase::Lower);
    EXPECT_EQ(upper.size(), 500u);
    EXPECT_TRUE(std::all_of(upper.begin(), upper.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    EXPECT_TRUE(std::all_of(lower.begin(), lower.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
    // With 500 draws from 26 letters, a missing letter points to a range that stops short, such as
    // one that leaves out 'Z'.
    EXPECT_EQ(std::set<char>(upper.begin(), upper.end()).size(), 26u);
}

TEST(MegalyticsTest, CoinsEndInZeroAndAvatarsHaveTwoDigits)
{
    EXPECT_EQ(Megalytics::RoundCoins(12345), 12340);
    EXPECT_EQ(Megalytics::RoundCoins(12340), 12340);
    // Rounding goes down, not to the nearest ten, which would give 2640.
    EXPECT_EQ(Megalytics::RoundCoins(2639), 2630);
    EXPECT_EQ(Megalytics::AvatarText(0), "00");
    EXPECT_EQ(Megalytics::AvatarText(3), "03");
    EXPECT_EQ(Megalytics::AvatarText(11), "11");
}

TEST(MegalyticsTest, BoardsKeepTheirBands)
{
    EXPECT_EQ(Megalytics::BandOf("b-06").moneyMin, 2639);
    // The minimum does not rise with every board number, so code must not assume that the bands
    // are sorted by money.
    EXPECT_LT(Megalytics::BandOf("b-06").moneyMin, Megalytics::BandOf("b-05").moneyMin);
    EXPECT_EQ(Megalytics::BandOf("b-15").minLevel, 80);
    EXPECT_EQ(Megalytics::BandOf("b-15").maxLevel, 97);
    EXPECT_EQ(Megalytics::BandOf("nope").id, "b-01");
}

} // namespace
} // namespace bots
