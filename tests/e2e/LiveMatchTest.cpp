// Two devices play human matches through the server: entries, confirmations and rolls go both
// ways, the clocks agree, and every ending reaches both devices with the same board on each.
#include <gtest/gtest.h>

#include "TwoDevices.h"
#include "core/Events.h"

namespace e2e {
namespace {

using json = nlohmann::json;

class LiveMatchTest : public TwoDevices {
protected:
    // Each device's view of the other's checkers is the other's own view of them.
    void ExpectSameBoard()
    {
        EXPECT_EQ(Host().state["user"], Guest().state["opponent"]) << "host's checkers differ";
        EXPECT_EQ(Host().state["opponent"], Guest().state["user"]) << "guest's checkers differ";
    }
    bool BothFinished() { return Both(Finished); }
};

TEST_F(LiveMatchTest, AWholeMatchPlaysToItsResultOnBothDevicesWithTheSameBoard)
{
    StartMatch();
    ASSERT_TRUE(RunUntil([&] { return BothFinished(); }, 1500.0, AutoPlay::Both))
        << Host().state.dump() << "\n" << Guest().state.dump();
    EXPECT_NE(Host().state["result"]["userWon"], Guest().state["result"]["userWon"]);
    EXPECT_EQ(Host().state["result"]["winCount"], Guest().state["result"]["winCount"]);
    ExpectSameBoard();
}

TEST_F(LiveMatchTest, AResignationEndsTheGameOnBothDevices)
{
    StartMatch();
    Device& resigning = Waiting();
    resigning.Command({ { "op", "click" }, { "button", "resign" } });
    ASSERT_TRUE(RunUntil([&] { return BothFinished(); }, 30.0)) << Other(resigning).state.dump();
    EXPECT_FALSE(resigning.state["result"]["userWon"].get<bool>());
    EXPECT_TRUE(Other(resigning).state["result"]["userWon"].get<bool>());
}

TEST_F(LiveMatchTest, ADroppedCubeEndsTheGameForTheDoubler)
{
    StartMatch();
    // The side in turn plays its opening; then the other side doubles before its roll.
    Device& doubler = Waiting();
    const AutoPlay starterPlays = &doubler == &Host() ? AutoPlay::Guest : AutoPlay::Host;
    ASSERT_TRUE(RunUntil([&] { return doubler.state.value("isMyTurn", false); }, 60.0, starterPlays));
    RunFor(1.0);
    ASSERT_TRUE(doubler.state.value("rollButton", false)) << "the cube is offered before the roll";
    doubler.Command({ { "op", "click" }, { "button", "double" } });
    Device& taker = Other(doubler);
    ASSERT_TRUE(RunUntil([&] { return taker.state.value("respondDouble", false); }, 20.0)) << taker.state.dump();
    taker.Command({ { "op", "click" }, { "button", "reject" } });
    ASSERT_TRUE(RunUntil([&] { return BothFinished(); }, 30.0));
    EXPECT_TRUE(doubler.state["result"]["userWon"].get<bool>());
    EXPECT_FALSE(taker.state["result"]["userWon"].get<bool>());
}

TEST_F(LiveMatchTest, AnIdleSideLosesOnTimeOnBothDevices)
{
    StartMatch();
    // The starter never plays: its action time and then its bank run out on both devices alike.
    Device& idle = InTurn();
    ASSERT_TRUE(RunUntil([&] { return idle.state["userClock"].value("bank", false); }, 30.0));
    // Each device places the clock by the roll's server time on its own frames: a frame apart at most.
    EXPECT_TRUE(RunUntil([&] { return Other(idle).state["opponentClock"].value("bank", false); }, 2 * FRAME_SECONDS))
        << "both devices show the bank";
    EXPECT_NEAR(idle.state["userClock"].value("shown", 0), Other(idle).state["opponentClock"].value("shown", 0), 1);
    ASSERT_TRUE(RunUntil([&] { return BothFinished(); }, 90.0));
    EXPECT_FALSE(idle.state["result"]["userWon"].get<bool>());
    EXPECT_TRUE(Other(idle).state["result"]["userWon"].get<bool>());
}

TEST_F(LiveMatchTest, ForgedEntriesAndAnOutOfTurnRollRequestAreRefusedByTheServer)
{
    StartMatch();
    Device& waiting = Waiting();
    const std::string matchId = waiting.state["matchId"];
    const std::string otherSide = waiting.state.value("isHost", false) ? "g" : "h";
    const std::string ownSide = otherSide == "h" ? "g" : "h";
    // An entry under the other side's prefix, a confirmation of a turn that is not its own.
    for (const auto& [path, value] : std::vector<std::pair<std::string, json>>{
             { "matches/" + matchId + "/events/" + otherSide + "90", json{ { "ac", 1 } } },
             { "matches/" + matchId + "/roll/c", json(ownSide) },
             { "matches/" + matchId + "/roll/t", json(ownSide) },
         }) {
        const json& answer = waiting.Command({ { "op", "write" }, { "path", path }, { "value", value } });
        EXPECT_FALSE(answer.value("ok", true)) << path;
        EXPECT_EQ(answer.value("code", 0), -3) << path;
    }
    RunFor(3.0);
    EXPECT_FALSE(Both(Finished)) << "the forged resignation reached nobody";
    // A move that is no legal play of the roll is dropped by the receiver; the boards stay alike.
    Device& mover = InTurn();
    const std::string moverSide = mover.state.value("isHost", false) ? "h" : "g";
    mover.Command({ { "op", "write" }, { "path", "matches/" + matchId + "/events/" + moverSide + "80" },
        { "value", { { "ac", 6 }, { "1", "h#1" }, { "2", "h#24" } } } });
    RunFor(3.0);
    ExpectSameBoard();
}

TEST_F(LiveMatchTest, EmojiAndDiceSkinsShowOnTheOtherDevice)
{
    StartMatch();
    Host().Command({ { "op", "click" }, { "button", "emoji" }, { "id", "e-03" } });
    ASSERT_TRUE(RunUntil([&] { return !Guest().state["emoji"].empty(); }, 10.0));
    EXPECT_EQ(Guest().state["emoji"], json::array({ "e-03" }));
    // The guest stops taking emoji: the host writes none any more.
    Guest().Command({ { "op", "pref" }, { "key", "sets-rec-emoticons" }, { "value", 0 } });
    RunFor(4.0);
    Host().Command({ { "op", "click" }, { "button", "emoji" }, { "id", "e-04" } });
    RunFor(4.0);
    EXPECT_EQ(Guest().state["emoji"].size(), 1u);
    const std::string matchId = Host().state["matchId"];
    Host().Command({ { "op", "write" }, { "path", "matches/" + matchId + "/dice/" + Host().uid }, { "value", "d-02" } });
    ASSERT_TRUE(RunUntil([&] { return Guest().state.value("opponentDice", "") == "d-02"; }, 10.0));
}

TEST_F(LiveMatchTest, ADeviceOffTheNetworkMidTurnSendsItsTurnInOrderWhenBack)
{
    StartMatch();
    Device& mover = InTurn();
    Network(mover, false);
    // It plays its turn offline: the entries and the confirmation wait.
    RunFor(6.0, &mover == &Host() ? AutoPlay::Host : AutoPlay::Guest);
    EXPECT_TRUE(mover.state.value("isMyTurn", false)) << "no roll comes while offline";
    Network(mover, true);
    ASSERT_TRUE(RunUntil([&] { return Both([](const json& s) { return s.value("turn", "") != ""; }) && !mover.state.value("isMyTurn", true); }, 30.0));
    RunFor(3.0);
    ExpectSameBoard();
    ASSERT_TRUE(RunUntil([&] { return BothFinished(); }, 1500.0, AutoPlay::Both));
    ExpectSameBoard();
}

TEST_F(LiveMatchTest, AServerRestartMidMatchIsSurvivedToTheResult)
{
    StartMatch();
    RunFor(20.0, AutoPlay::Both);
    RestartServer();
    ASSERT_TRUE(RunUntil([&] { return BothFinished(); }, 1500.0, AutoPlay::Both))
        << Host().state.dump() << "\n" << Guest().state.dump();
    EXPECT_NE(Host().state["result"]["userWon"], Guest().state["result"]["userWon"]);
    ExpectSameBoard();
}

} // namespace
} // namespace e2e
