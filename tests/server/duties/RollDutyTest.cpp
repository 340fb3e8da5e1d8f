// Rolls of human matches: one per turn, only for the side in turn confirming
// its own turn, from dice that favour no face, caught up after a restart.
#include <gtest/gtest.h>

#include "DutiesFixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

class RollDutyTest : public DutiesFixture {
protected:
    // Each test begins with the match alice_bob, made through real search requests and not written
    // by hand, so its opening roll has the form the server gives it.
    void SetUp() override
    {
        DutiesFixture::SetUp();
        MakeMatch();
    }

    // Alice asks first and so is the host, which is what PlayerOf relies on when it maps "h" to
    // alice and "g" to bob.
    void MakeMatch()
    {
        for (const char* user : { "alice", "bob" }) {
            duties->OnUserCreated(user);
            ASSERT_EQ(Connect(user).Set(std::string("requests/b-01/") + user, true), 0);
            service->Flush();
        }
        ASSERT_TRUE(Roll().is_object());
    }

    json Roll() { return Stored("matches/alice_bob/roll", "random-matches"); }
    // The opening roll decides who starts, so tests read the side in turn from the stored roll
    // instead of assuming one.
    std::string Turn() { return Roll()["t"]; }
    std::string PlayerOf(const std::string& side) { return side == "h" ? "alice" : "bob"; }
    // Returns the code of the write itself: 0 when it was accepted, -3 when the rules refused it.
    // The flush lets the duty answer before the caller reads the roll.
    int Confirm(const std::string& user, const std::string& side)
    {
        const int code = Connect(user, "random-matches").Set("matches/alice_bob/roll/c", side);
        service->Flush();
        return code;
    }
};

TEST_F(RollDutyTest, TheSideInTurnConfirmingGetsOneNewRollForTheOtherSide)
{
    const std::string side = Turn();
    // Moves the clock so that the new roll's time can be told from that of the opening roll.
    now += 4321;
    EXPECT_EQ(Confirm(PlayerOf(side), side), 0);
    const auto roll = Roll();
    EXPECT_EQ(roll["t"], side == "h" ? "g" : "h");
    EXPECT_EQ(roll["ts"], now.load());
    EXPECT_GE(roll["1"].get<int>(), 1);
    EXPECT_LE(roll["2"].get<int>(), 6);
    EXPECT_FALSE(roll.contains("c")) << "written whole: the confirmation is gone";
    // Tied rolls belong to the opening, so an ordinary roll has no list of them even if the
    // opening had one.
    EXPECT_FALSE(roll.contains("rr"));
}

TEST_F(RollDutyTest, NoRollForAConfirmationOutOfTurnForTheOtherSideOrRepeated)
{
    const std::string side = Turn();
    const std::string other = side == "h" ? "g" : "h";
    const auto before = Roll();
    struct Case {
        const char* what;
        std::string user;
        std::string value;
    };
    // These three are stopped by the access rules before the duty acts, hence the -3. The second
    // one gets through when the rules are open, as OpenRollDutyTest shows.
    const Case refused[] = {
        { "out of turn", PlayerOf(other), other },
        { "for the other side", PlayerOf(other), side },
        { "by a stranger", "carol", side },
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Confirm(c.user, c.value), -3) << c.what;
    }
    EXPECT_EQ(Roll(), before);
    EXPECT_EQ(Confirm(PlayerOf(side), side), 0);
    const auto answered = Roll();
    // The answer passed the turn to the other side, so the very write that was accepted a moment
    // ago is now out of turn.
    EXPECT_EQ(Confirm(PlayerOf(side), side), -3) << "a repeat after the answer";
    EXPECT_EQ(Roll(), answered);
}

TEST_F(RollDutyTest, TurnsAlternateWithOneRollEach)
{
    for (int turn = 0; turn < 50; ++turn) {
        // Read again on each pass because the previous confirmation has handed the turn over.
        const std::string side = Turn();
        ASSERT_EQ(Confirm(PlayerOf(side), side), 0);
        EXPECT_NE(Turn(), side);
    }
}

TEST_F(RollDutyTest, AConfirmationLeftWaitingByARestartIsAnsweredOnceAfterIt)
{
    const std::string side = Turn();
    dutiesState = DutiesState::Off;
    Restart();
    EXPECT_EQ(Confirm(PlayerOf(side), side), 0);
    // The confirmation stays in the roll while no duty answers it; that is the mark the next start
    // finds.
    EXPECT_EQ(Roll()["c"], side);
    dutiesState = DutiesState::On;
    Restart();
    const auto answered = Roll();
    EXPECT_NE(answered["t"], side);
    // The answer replaced the roll and removed the confirmation, so this start has nothing left to
    // answer and must not roll again.
    Restart();
    EXPECT_EQ(Roll(), answered) << "caught up once";
}

// Under open rules the duty's own check still holds: the writer must play the
// side it confirms.
class OpenRollDutyTest : public RollDutyTest {
protected:
    // Default options carry no access rules, so a write the base fixture would refuse reaches the
    // duty.
    DatabaseServiceOptions ServiceOptions() override { return {}; }
};

TEST_F(OpenRollDutyTest, AConfirmationWrittenForAnotherSideGivesNoRoll)
{
    const std::string side = Turn();
    const auto before = Roll();
    EXPECT_EQ(Confirm(PlayerOf(side == "h" ? "g" : "h"), side), 0);
    // Two fields are compared and not the whole roll, because the accepted write has put a
    // confirmation into it.
    EXPECT_EQ(Roll()["t"], side);
    EXPECT_EQ(Roll()["1"], before["1"]);
}

} // namespace
} // namespace server::testing
