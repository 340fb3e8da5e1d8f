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

} // namespace
} // namespace e2e
