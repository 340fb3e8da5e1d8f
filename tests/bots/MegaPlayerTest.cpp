// The bot player in the real gameplay scene on the simulated clock: whole matches to their result
// with every bot move checked against the legal plays, a pause during the bot's turn, a blocked
// roll, the bot's cube offer and its answers to the user's doubles.
#include <gtest/gtest.h>

#include <optional>

#include "BotMatch.h"
#include "RowName.h"
#include "core/TimestampResolver.h"
#include "match/DoubleOffer.h"
#include "match/DoubleState.h"
#include "platform/engine/Time.h"

namespace bots::test {
namespace {

using match::test::ParseBoard;

constexpr double MATCH_LIMIT_SECONDS = 4 * 3600.0;

// What the bot raises on the remote channel, with the simulated real time it did.
class RemoteLog {
public:
    struct Entry {
        int id = 0;
        int answer = 0;
        double at = 0.0;
    };
    std::vector<Entry> entries;

    std::optional<Entry> First(int id) const
    {
        for (const Entry& entry : entries) {
            if (entry.id == id) {
                return entry;
            }
        }
        return std::nullopt;
    }

private:
    static inline const char tag = 0;
    EventSubscription remote{ Events::remoteEventHandlers,
        EventHandler(this, &tag, [this](EventSender sender, int id, const std::any& data) {
            if (sender.As<MegaPlayer>() == nullptr) {
                return;
            }
            const int answer = id == Events::O_DOUBLE_OFFER_RESPONSE
                ? Events::DataOf<Events::O_DOUBLE_OFFER_RESPONSE>(data)
                : 0;
            entries.push_back({ id, answer, engine::Time::RealtimeSinceStartup() });
        }) };
};

// The turn changes: when the bot's last turn began and how often the turn came back to the user.
class TurnWatch {
public:
    double botTurnAt = 0.0;
    int toUser = 0;

private:
    static inline const char tag = 0;
    EventSubscription local{ Events::localEventHandlers,
        EventHandler(this, &tag, [this](EventSender, int id, const std::any&) {
            const auto match = GameMatchHooks::CurrentMatch();
            if (id != Events::TURN_CHANGED || !match) {
                return;
            }
            if (match->isMyTurn) {
                ++toUser;
            } else {
                botTurnAt = engine::Time::RealtimeSinceStartup();
            }
        }) };
};

// Plays (the bot user stepping) until the condition holds before a step.
bool PlayUntil(BotMatch& game, const std::function<bool()>& condition, double maxSeconds)
{
    return game.scene.driver.RunUntil(
        [&] {
            if (condition()) {
                return true;
            }
            game.user.Step();
            return false;
        },
        maxSeconds);
}

// The user's turn has begun and its dice are not rolled yet.
bool UserAboutToRoll(BotMatch& game)
{
    const auto match = game.Match();
    return match->turnDecided && match->isMyTurn && !match->gameFinished
        && game.scene.Active(game.scene.Controller().rollButton);
}

// The bot's turn has begun and its dice are not rolled yet.
bool BotAboutToRoll(BotMatch& game)
{
    const auto match = game.Match();
    const DiceRoller& dice = *game.scene.Controller().diceRoller;
    const ActionQueue* queue = ActionQueue::instance.Get();
    return match->turnDecided && !match->isMyTurn && !match->gameFinished && !dice.isDiceRolled
        && !dice.IsRolling() && (queue == nullptr || !queue->HasActiveJob());
}

struct MatchCase {
    const char* name;
    int botLevel;
    int userLevel;
    bool userIsHost;
    const char* label;
};

class WholeBotMatchTest : public ::testing::TestWithParam<MatchCase> { };

TEST_P(WholeBotMatchTest, ReachesItsResultWithOnlyLegalBotPlays)
{
    const MatchCase& row = GetParam();
    // A coarser frame step than the game's own: the match plays the same, in fewer frames.
    BotMatch game({ .botLevel = row.botLevel,
        .userLevel = row.userLevel,
        .userIsHost = row.userIsHost,
        .framesPerSecond = 20 });
    ASSERT_NE(game.Bot(), nullptr);
    EXPECT_EQ(game.Bot()->LevelLabel(), row.label);

    ASSERT_TRUE(game.user.PlayToResult(MATCH_LIMIT_SECONDS));

    EXPECT_EQ(game.scene.results, 1);
    EXPECT_TRUE(game.Match()->gameFinished);
    EXPECT_TRUE(game.audit.faults.empty()) << ::testing::PrintToString(game.audit.faults);
    EXPECT_GT(game.audit.turnsChecked, 5);
    EXPECT_GT(game.audit.movesSent, 10);
    EXPECT_EQ(game.user.refusedDrags, 0);
    const GameController& controller = game.scene.Controller();
    const int userOff = controller.GetOffCheckerContainer(true).CountCheckers();
    const int botOff = controller.GetOffCheckerContainer(false).CountCheckers();
    // The bot user never doubles and takes every double: the game ends with a fifteenth checker off.
    EXPECT_TRUE(userOff == Board::NUM_CHECKERS || botOff == Board::NUM_CHECKERS) << userOff << " / " << botOff;
    EXPECT_EQ(game.scene.result->userWon, userOff == Board::NUM_CHECKERS);
}

INSTANTIATE_TEST_SUITE_P(Levels, WholeBotMatchTest,
    ::testing::Values(MatchCase{ "NoobAgainstMedium", 1, 2, true, "Noob" },
        MatchCase{ "MediumAgainstAggressive", 2, 3, false, "Medium" },
        MatchCase{ "AggressiveAgainstNoob", 3, 1, true, "Aggressive" },
        // A level the settings should not hold still gives a bot that plays.
        MatchCase{ "UnknownLevelPlaysMedium", 7, 2, false, "Medium" }),
    RowName());

TEST(MegaPlayerTest, APauseDuringTheBotsThinkingBecomesCreditAndItsPlayStillArrivesWhole)
{
    BotMatch game({});
    MegaPlayer& bot = *game.Bot();
    // A pause during the user's turn gives no credit.
    ASSERT_TRUE(PlayUntil(game, [&] { return UserAboutToRoll(game); }, 600.0));
    game.scene.driver.Background(5.0);
    EXPECT_EQ(bot.pause.pauseDuration, 0.0);

    // The bot's last checker, clear of the user's: every play moves that one checker again and
    // again, so each move needs the scene to have shown the one before.
    ASSERT_TRUE(PlayUntil(game, [&] { return BotAboutToRoll(game); }, 600.0));
    game.scene.Place("u:1x5,2x5,3x5 o:20x1");
    ASSERT_TRUE(game.scene.driver.RunUntil(
        [&] {
            const DiceRoller& dice = *game.scene.Controller().diceRoller;
            return dice.isDiceRolled && !dice.IsRolling();
        },
        30.0));
    game.scene.driver.Background(10.0);
    EXPECT_NEAR(bot.pause.pauseDuration, 10.0, 1e-6);

    const double resumed = engine::Time::RealtimeSinceStartup();
    const int sentAtResume = game.audit.movesSent;
    ASSERT_TRUE(game.scene.driver.RunUntil([&] { return game.Match()->isMyTurn; }, 30.0));
    // The waits came out of the credit: the turn took only the moves' flights on the board.
    EXPECT_LT(engine::Time::RealtimeSinceStartup() - resumed, MegaDecisions::MOVE_DELAY_MIN * 4);
    EXPECT_GE(game.audit.movesSent - sentAtResume, 2);
    EXPECT_TRUE(game.audit.faults.empty()) << ::testing::PrintToString(game.audit.faults);
    // The user's turn drops what was left.
    EXPECT_EQ(bot.pause.pauseDuration, 0.0);
}

class FirstBotTurnTest : public ::testing::TestWithParam<bool> { };

TEST_P(FirstBotTurnTest, OnlyTheOpeningRollTheBotWonWaitsForTheStartPopup)
{
    BotMatch game({ .userIsHost = GetParam() });
    const RemoteLog sent;
    // The bot's first roll (the opening when it won it), and when it was shown.
    double rolledAt = 0.0;
    bool opening = false;
    EventSubscription watch{ Events::localEventHandlers,
        EventHandler(&rolledAt, &rolledAt, [&](EventSender, int id, const std::any&) {
            const auto match = game.Match();
            if (id == Events::DICE_ROLLED && rolledAt == 0.0 && match->turnDecided && !match->isMyTurn) {
                rolledAt = engine::Time::RealtimeSinceStartup();
                opening = game.scene.Controller().diceRoller->firstRoll;
            }
        }) };
    ASSERT_TRUE(PlayUntil(game, [&] { return sent.First(Events::O_CHECKER_MOVED).has_value(); }, 600.0));

    const double waited = sent.First(Events::O_CHECKER_MOVED)->at - rolledAt;
    const double extra = opening ? MegaDecisions::OPENING_TURN_DELAY : 0.0;
    const double thinkMin = MegaDecisions::THINK_DELAY_MIN + MegaDecisions::THINK_DELAY_EXTRA;
    const double thinkMax = MegaDecisions::THINK_DELAY_MAX + MegaDecisions::THINK_DELAY_EXTRA;
    EXPECT_GE(waited, extra + thinkMin) << (opening ? "opening" : "later roll");
    EXPECT_LE(waited, extra + thinkMax + 0.1) << (opening ? "opening" : "later roll");
}

// With the same dice, one side or the other wins the opening.
INSTANTIATE_TEST_SUITE_P(BothSides, FirstBotTurnTest, ::testing::Bool());

TEST(MegaPlayerTest, ABlockedRollSendsNoMoveAndTheTurnPassesBackOnce)
{
    BotMatch game({});
    ASSERT_TRUE(PlayUntil(game, [&] { return BotAboutToRoll(game); }, 600.0));
    // The bot on the bar against the user's closed home board.
    game.scene.Place("u:1x2,2x2,3x2,4x2,5x2,6x5 o:25x1,6x14");
    const int sent = game.audit.movesSent;
    const TurnWatch turns;

    ASSERT_TRUE(game.scene.driver.RunUntil([&] { return game.Match()->isMyTurn; }, 30.0));
    game.scene.driver.RunFor(3.0);

    EXPECT_EQ(game.audit.movesSent, sent);
    EXPECT_EQ(turns.toUser, 1);
    EXPECT_TRUE(game.audit.faults.empty()) << ::testing::PrintToString(game.audit.faults);
}

TEST(MegaPlayerTest, FarAheadBeforeItsRollTheBotOffersTheCubeAndPlaysOnOnceTaken)
{
    BotMatch game({});
    ASSERT_TRUE(PlayUntil(game, [&] { return UserAboutToRoll(game); }, 600.0));
    // A race the bot leads by 90 pips; the user's roll cannot bring it under the offer's threshold.
    game.scene.Place("u:12x5,11x5,10x5 o:6x5,5x5,4x5");
    const RemoteLog sent;
    const TurnWatch turns;
    ASSERT_TRUE(PlayUntil(game, [&] { return sent.First(Events::O_DOUBLE_OFFERED).has_value(); }, 60.0));

    EXPECT_FALSE(sent.First(Events::O_DICE_ROLLED));
    // The offer comes instead of the roll, 1 to 3 s (of game time) into the bot's turn.
    const double waited = sent.First(Events::O_DOUBLE_OFFERED)->at - turns.botTurnAt;
    EXPECT_GE(waited, MegaDecisions::OFFER_DELAY_MIN);
    EXPECT_LE(waited, MegaDecisions::OFFER_DELAY_MAX + 0.1);

    game.scene.driver.RunFor(1.0);
    game.scene.Controller().AcceptDoubleOffer();
    ASSERT_TRUE(game.scene.driver.RunUntil([&] { return sent.First(Events::O_DICE_ROLLED).has_value(); }, 10.0));
    EXPECT_EQ(game.scene.Controller().doubleState->turn, DoubleState::Turn::USER);
    EXPECT_EQ(game.scene.Controller().doubleState->CurrentMultiplier, 2);
}

struct AnswerCase {
    const char* name;
    const char* position;
    int answer;
};

class DoubleAnswerTest : public ::testing::TestWithParam<AnswerCase> { };

TEST_P(DoubleAnswerTest, TheBotAnswersTheUsersDoubleAfterAHumanPause)
{
    const AnswerCase& row = GetParam();
    BotMatch game({});
    ASSERT_TRUE(PlayUntil(game, [&] { return UserAboutToRoll(game); }, 600.0));
    game.scene.Place(row.position);
    const RemoteLog sent;

    game.scene.Controller().DoubleButtonClicked();
    const double pressed = engine::Time::RealtimeSinceStartup();
    ASSERT_TRUE(game.scene.driver.RunUntil(
        [&] { return sent.First(Events::O_DOUBLE_OFFER_RESPONSE).has_value(); }, 15.0));

    const RemoteLog::Entry answer = *sent.First(Events::O_DOUBLE_OFFER_RESPONSE);
    EXPECT_EQ(answer.answer, row.answer);
    // The offer reaches the bot after the button's animation; its answer comes 3 to 8.5 s later.
    const double waited = answer.at - pressed - DoubleOffer::DOUBLE_CLICKED_DELAY;
    EXPECT_GE(waited, MegaDecisions::ANSWER_DELAY_MIN - 0.05);
    EXPECT_LE(waited, MegaDecisions::ANSWER_DELAY_MAX + 0.1);

    game.scene.driver.RunFor(1.0);
    if (row.answer == -1) {
        ASSERT_NE(game.scene.result, nullptr);
        EXPECT_TRUE(game.scene.result->userWon);
    } else {
        EXPECT_EQ(game.scene.Controller().doubleState->turn, DoubleState::Turn::OPPONENT);
        EXPECT_EQ(game.scene.result, nullptr);
    }
}

// Races with no contact: the user at 75 pips on its points 4 to 6.
INSTANTIATE_TEST_SUITE_P(Positions, DoubleAnswerTest,
    ::testing::Values(AnswerCase{ "TrailingBy24Takes", "u:6x5,5x5,4x5 o:10x5,9x1,5x4,4x5", 1 },
        AnswerCase{ "TrailingBy25Drops", "u:6x5,5x5,4x5 o:10x5,10x1,5x4,4x5", -1 },
        AnswerCase{ "ThreeOnTheBarDrops", "u:6x5,5x5,4x5 o:25x3,1x12", -1 },
        AnswerCase{ "AheadBy40Redoubles", "u:6x5,5x5,4x5 o:3x5,2x10", 2 }),
    RowName());

} // namespace
} // namespace bots::test
