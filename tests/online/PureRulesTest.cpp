// The match-maker's pure rules: the board limits by level and coins, the
// match ids taken from the server, and the order crossed duels are decided in.
#include <gtest/gtest.h>

#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/LevelUpManager.h"
#include "online/MatchIdText.h"
#include "online/MatchMaker.h"
#include "online/UserCoinBoardLimitation.h"

namespace online::testing {
namespace {

using Kestrune::MatchIdText;
using Kestrune::MatchMaker;
using Kestrune::UserCoinBoardLimitation;

// Reports whether at least one rule bars a player of this level and balance from the board. The
// level goes in as the XP that LevelToXP gives for it, and only the fields set here are filled in.
// The rule list is built on the first call and shared by later ones.
bool Limited(int level, std::int64_t coins, const std::string& boardId)
{
    static const auto rules = UserCoinBoardLimitation::Rules();
    DatabaseEntities::Profile profile;
    profile.XP = LevelUpManager::LevelToXP(level);
    // The balance field has 32 bits, so a case above 2147483647 would not keep its value through
    // this cast.
    profile.CoinBalance = static_cast<std::int32_t>(coins);
    DatabaseEntities::Board board;
    board.ID = boardId;
    return std::any_of(
        rules.begin(), rules.end(), [&](const auto& rule) { return rule->IsLimited(profile, board); });
}

TEST(BoardLimitsTest, RichPlayersOfLowLevelAreBarredFromCheapBoards)
{
    // Pins the size of the whole table: adding or dropping a rule has to change this number too.
    EXPECT_EQ(UserCoinBoardLimitation::Rules().size(), 119U);
    struct Case {
        int level;
        std::int64_t coins;
        const char* board;
        bool barred;
    };
    // Neighbouring rows straddle an edge. At level 2 on b-01, 125000 coins pass and 125001 do not;
    // 35001 coins on b-03 are barred at level 12 but pass at 13, where another limit applies.
    for (const auto& [level, coins, board, barred] : std::vector<Case>{
             { 2, 125000, "b-01", false }, // equal is allowed
             { 2, 125001, "b-01", true }, { 2, 2000000000, "b-03", false }, // no rule for the band
             { 3, 250001, "b-02", true }, { 4, 15001, "b-01", true }, // the band's edge
             { 5, 15001, "b-02", false }, { 12, 35001, "b-03", true },
             { 13, 35001, "b-03", false }, // 38000 from level 13
             { 12, 2880001, "b-06", true }, { 13, 2880001, "b-06", true }, { 99, 15001, "b-01", true },
             { 99, 2147483647, "b-15", false }, // thresholds past the 32-bit balance bar nobody
             { 99, 2147483647, "b-16", false }, // no column
         }) {
        EXPECT_EQ(Limited(level, coins, board), barred)
            << "level " << level << ", " << coins << " on " << board;
    }
}

TEST(MatchIdTextTest, OnlyTwoUserIdsOfWhichOneIsMineAreTaken)
{
    const std::string me = "Me12";
    struct Case {
        const char* text;
        const char* taken; // nullptr: refused
    };
    // Blanks around the text are dropped, while the order of the two ids is kept. Me12 may stand
    // on either side, but an id paired with itself is refused.
    for (const auto& [text, taken] : std::vector<Case>{
             { "Me12_Other9", "Me12_Other9" },
             { " Other9_Me12 \n", "Other9_Me12" },
             { "Other9_Third", nullptr },
             { "Me12/x_Other9", nullptr },
             { "Me12_Other.9", nullptr },
             { "Me12_", nullptr },
             { "Me12_Me12", nullptr },
             { "Me12_Other9_x", nullptr },
             { "", nullptr },
         }) {
        const auto accepted = MatchIdText::Accept(text, me);
        if (taken == nullptr) {
            EXPECT_FALSE(accepted) << text;
        } else {
            // The fallback text makes a wrongly refused id fail as a readable mismatch.
            EXPECT_EQ(accepted.value_or("(refused)"), taken) << text;
        }
    }
}

TEST(DuelOrderTest, ExactlyOneSideOfCrossedRequestsAccepts)
{
    const std::vector<std::string> ids{ "abc", "ABC", "abd", "Abc", "a1", "a9", "aB", "ab", "b", "B0", "0b",
        "zz" };
    // Every ordered pair is tried, 144 for the 12 ids. An id never sorts before itself, and two
    // different ids must give opposite answers, or both sides of a crossed duel would decide
    // alike.
    for (const auto& first : ids) {
        for (const auto& second : ids) {
            if (first == second) {
                EXPECT_FALSE(MatchMaker::SortsBefore(first, second));
                continue;
            }
            EXPECT_NE(MatchMaker::SortsBefore(first, second), MatchMaker::SortsBefore(second, first))
                << first << " / " << second;
        }
    }
    // A plain byte comparison would say the opposite, as 'A' is 65 and 'a' is 97.
    EXPECT_TRUE(MatchMaker::SortsBefore("abc", "ABC")) << "lower case first";
    EXPECT_TRUE(MatchMaker::SortsBefore("ABC", "abd")) << "case only breaks ties";
    EXPECT_TRUE(MatchMaker::SortsBefore("a9", "aB")) << "digits before letters";
}

} // namespace
} // namespace online::testing
