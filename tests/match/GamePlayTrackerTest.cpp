// Gems handed out during play and the crash-report keys the tracker keeps, on
// the simulated clock.
#include "match/GamePlayTracker.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "core/Events.h"
#include "core/Logger.h"
#include "match/GameMatchHooks.h"
#include "match/MoveRecord.h"
#include "platform/engine/CrashReporter.h"
#include "tests/match/BusRecorder.h"
#include "tests/match/MatchTestScene.h"

namespace match::test {
namespace {

// Raises bus events at a real tracker in a test scene, runs the simulated clock on, and compares
// the gem events caught by the recorder, the counter's text and the keys in the crash reporter.
// The fixture's constructor puts the match in the user's decided turn, and tests change those
// flags on the match before raising the next event. Gem events and the counter's jump are checked
// apart, because gems count while a popup still holds the counter back.
std::string CrashKey(std::string_view key)
{
    return engine::CrashReporter::Get().CustomKey(key).value_or("<unset>");
}

// Members are built in the order scene, recorder, tracker and destroyed in reverse, so the tracker
// goes before the controller it holds a handle to.
class GamePlayTrackerTest : public ::testing::Test {
protected:
    GamePlayTrackerTest()
    {
        scene.StartHumanMatch();
        scene.match->turnDecided = true;
        scene.match->isMyTurn = true;
        scene.profile->GemBalance = 1234;
        // Balance and label start out equal, so an expected text is this number plus the gems
        // counted: 1,234 and 3 make 1,237.
        scene.controller.gemText->SetText("1,234");
    }

    // A double fills all four slots, and other rolls leave the last two at -1: 4 and 4 send 4, 4,
    // 4, 4, while 6 and 2 send 6, 2, -1, -1.
    void Rolled(int a, int b)
    {
        Events::ariseHandlers<Events::DICE_ROLLED>(
            nullptr, std::array<int, 4>{ a, b, a == b ? a : -1, a == b ? a : -1 });
    }
    std::vector<int> Gems() const { return bus.Values(Events::GEMS_GAINED); }

    MatchTestScene scene;
    BusRecorder bus;
    GamePlayTracker tracker{ scene.controller.Handle() };
};

TEST_F(GamePlayTrackerTest, ADoubleRolledInTheUsersTurnEarnsTwoGemsHalfASecondLater)
{
    Rolled(4, 4);
    scene.driver.RunFor(0.45);
    EXPECT_TRUE(Gems().empty());
    scene.driver.RunFor(0.1);
    EXPECT_EQ(Gems(), std::vector<int>{ 2 });

    // Three rolls that must pay nothing: a double outside the user's turn, a double before the
    // turn is decided, and a roll that is no double. Running a full second covers the half-second
    // delay.
    scene.match->isMyTurn = false;
    Rolled(5, 5);
    scene.match->isMyTurn = true;
    scene.match->turnDecided = false;
    Rolled(3, 3);
    Rolled(6, 2);
    scene.driver.RunFor(1.0);
    EXPECT_EQ(Gems(), std::vector<int>{ 2 });
    EXPECT_EQ(tracker.gemsAffected, 2);
}

TEST_F(GamePlayTrackerTest, HitsOfATurnEarnOneGrantASecondAfterDone)
{
    // The move controller's records, which the kill test knows by address.
    std::vector<std::shared_ptr<MoveRecord>> moves;
    for (int i = 0; i < 4; ++i) {
        moves.push_back(std::make_shared<MoveRecord>());
    }
    const std::set<const void*> kills{ moves[0].get(), moves[2].get(), moves[3].get() };
    // The hook looks records up by address in a local set it holds by reference, so it has to be
    // cleared before the set is gone. Three of the four moves match, giving one event of 3.
    GameMatchHooks::isKillMove = [&kills](const MoveRecord& record) { return kills.count(&record) > 0; };

    Events::ariseHandlers<Events::DONE_CLICKED>(nullptr, moves);
    scene.driver.RunFor(0.95);
    EXPECT_TRUE(Gems().empty());
    scene.driver.RunFor(0.1);
    EXPECT_EQ(Gems(), std::vector<int>{ 3 });

    GameMatchHooks::isKillMove = nullptr;
    Events::ariseHandlers<Events::DONE_CLICKED>(nullptr, moves);
    scene.driver.RunFor(1.5);
    EXPECT_EQ(Gems(), std::vector<int>{ 3 });
}

TEST_F(GamePlayTrackerTest, ABlockedOpponentEarnsThreeAndTheCounterWaitsForThePopup)
{
    scene.controller.moveUnavailable->Show();
    scene.driver.RunFor(0.3);
    Events::ariseHandlers<Events::OPPONENT_MOVES_BLOCKED>(nullptr);
    scene.driver.RunFor(0.6);
    EXPECT_EQ(Gems(), std::vector<int>{ 3 });
    scene.driver.RunFor(3.0);
    EXPECT_EQ(scene.controller.gemText->Text(), "1,234");
    EXPECT_FALSE(scene.controller.gemBonus->IsOnShow());

    // Hiding the popup releases the counter: the bonus is on show a second later, and after two
    // more the text has gone from 1,234 to 1,237.
    scene.controller.moveUnavailable->Hide();
    scene.driver.RunFor(1.0);
    EXPECT_TRUE(scene.controller.gemBonus->IsOnShow());
    EXPECT_TRUE(scene.controller.gemBalance->IsOnShow());
    scene.driver.RunFor(2.0);
    EXPECT_EQ(scene.controller.gemText->Text(), "1,237");
}

// The cube's gems: 1 for the first offer, 4 for the first acceptance (the next
// value after the cube doubled is 4), and a redouble's gems counted at once but
// shown only once the opponent accepts it.
TEST_F(GamePlayTrackerTest, CubeGemsAndTheDoubleStateKey)
{
    auto& cube = *scene.controller.cube;
    Events::ariseHandlers(nullptr, -Events::DOUBLE_CLICKED);
    EXPECT_TRUE(tracker.inTheDoubleState);
    EXPECT_EQ(Gems(), std::vector<int>{ 1 });

    Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFER_RESPONSE>(nullptr, 1);
    EXPECT_FALSE(tracker.inTheDoubleState);
    EXPECT_EQ(CrashKey("DoubleState"), "opponent accepted the double");

    Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFERED>(nullptr, scene.ServerNow());
    EXPECT_TRUE(tracker.inTheDoubleState);
    EXPECT_EQ(CrashKey("DoubleState"), "opponent offerred double");
    Events::ariseHandlers<Events::DOUBLE_OFFER_ACCEPT_CLICKED>(nullptr);
    EXPECT_FALSE(tracker.inTheDoubleState);
    cube.turn = DoubleState::Turn::USER;
    cube.Multiply();
    Events::ariseHandlers<Events::DOUBLE_OFFER_ACCEPTED>(nullptr, cube.CurrentMultiplier);
    EXPECT_EQ(CrashKey("DoubleState"), "user accepted the double");
    EXPECT_EQ(Gems(), (std::vector<int>{ 1, 4 }));

    Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFERED>(nullptr, scene.ServerNow());
    cube.Multiply();
    Events::ariseHandlers<Events::DOUBLE_OFFER_REDOUBLED>(nullptr, cube.CurrentMultiplier);
    EXPECT_EQ(CrashKey("DoubleState"), "user redoubled the double");
    EXPECT_EQ(Gems(), (std::vector<int>{ 1, 4, 6 }));
    EXPECT_EQ(tracker.reservedJumps, std::deque<int>{ 6 });
    EXPECT_TRUE(tracker.inTheDoubleState);
    scene.driver.RunFor(3.0);
    const std::string before = scene.controller.gemText->Text();

    // The answer empties reservedJumps at once, but the open offer popup still holds the counter,
    // so the text must not move until it hides. Then 1,234 + 1 + 4 + 6 gives 1,245.
    scene.controller.offerDouble->Show();
    Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFER_RESPONSE>(nullptr, 1);
    EXPECT_TRUE(tracker.reservedJumps.empty());
    scene.driver.RunFor(3.0);
    EXPECT_EQ(scene.controller.gemText->Text(), before);
    scene.controller.offerDouble->Hide();
    scene.driver.RunFor(3.0);
    EXPECT_EQ(scene.controller.gemText->Text(), "1,245");
    EXPECT_EQ(tracker.gemsAffected, 11);

    Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFERED>(nullptr, scene.ServerNow());
    Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFER_RESPONSE>(nullptr, 2);
    EXPECT_EQ(CrashKey("DoubleState"), "opponent redoubled the double");
    Events::ariseHandlers<Events::RESIGN_CLICKED>(nullptr, true);
    EXPECT_EQ(CrashKey("DoubleState"), "user rejected the double");
    Events::ariseRemoteHandlers<Events::O_RESIGNED>(nullptr);
    EXPECT_EQ(CrashKey("DoubleState"), "opponent rejected the double");
}

TEST_F(GamePlayTrackerTest, WhoseTurnAndLeavingTheBusAtTheResult)
{
    EXPECT_EQ(CrashKey("WhoseTurn"), "");
    EXPECT_EQ(CrashKey("DoubleState"), "");
    Events::ariseHandlers<Events::TURN_DECIDED>(nullptr, true);
    EXPECT_EQ(CrashKey("WhoseTurn"), "user");
    scene.match->isMyTurn = false;
    Events::ariseHandlers<Events::TURN_CHANGED>(nullptr);
    EXPECT_EQ(CrashKey("WhoseTurn"), "opponent");

    // The turn is flipped after the result so that a tracker still listening would write a new
    // WhoseTurn, and the double click would earn it a gem.
    Events::ariseHandlers<Events::GAME_RESULT>(nullptr, std::shared_ptr<MatchResult>());
    scene.match->isMyTurn = true;
    Events::ariseHandlers<Events::TURN_CHANGED>(nullptr);
    Events::ariseHandlers(nullptr, -Events::DOUBLE_CLICKED);
    EXPECT_EQ(CrashKey("WhoseTurn"), "opponent");
    EXPECT_TRUE(Gems().empty());
}

TEST_F(GamePlayTrackerTest, NoGemsOnceTheControllerIsGone)
{
    // The roll comes first, so its grant is still waiting out the half second when the controller
    // is destroyed.
    Rolled(2, 2);
    scene.controller.Destroy();
    scene.driver.RunFor(1.0);
    EXPECT_TRUE(Gems().empty());
    tracker.IncreaseGem(5, nullptr, GamePlayTracker::GemCounter::Animate);
    EXPECT_EQ(tracker.gemsAffected, 0);
}

TEST_F(GamePlayTrackerTest, GemTables)
{
    // Each row holds the cube value, the gems for offering and the gems for accepting. From 2 to
    // 64 offering pays the exponent of two and accepting twice that: 8 is 2 to the third, so 3 and
    // 6. The values 1 and 128 pay nothing.
    for (const auto& [value, offer, accept] :
        std::vector<std::tuple<int, int, int>>{ { 1, 0, 0 }, { 2, 1, 2 }, { 4, 2, 4 }, { 8, 3, 6 },
            { 16, 4, 8 }, { 32, 5, 10 }, { 64, 6, 12 }, { 128, 0, 0 } }) {
        EXPECT_EQ(GamePlayTracker::OfferGems(value), offer) << value;
        EXPECT_EQ(GamePlayTracker::AcceptGems(value), accept) << value;
    }
}

} // namespace
} // namespace match::test
