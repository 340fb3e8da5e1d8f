// The seed a server starts with, the ban flag, the bundle address and the push seam.
#include "server/duties/SeedData.h"

#include <gtest/gtest.h>

#include "DutiesFixture.h"
#include "server/duties/LoggingPushSender.h"
#include "server/duties/PushSender.h"

namespace server::testing {
namespace {

class SeedDataTest : public DutiesFixture { };

TEST_F(SeedDataTest, EveryBoardAboveLevelZeroHasAGemPriceAndEveryListedBoardExists)
{
    const auto boards = Stored("boards");
    ASSERT_EQ(boards.size(), 15u);
    for (const auto& [id, board] : boards.items()) {
        if (board["l"].get<int>() > 0) {
            EXPECT_GT(board["g"].get<int>(), 0) << id;
        }
        EXPECT_GT(board["p"].get<int>(), 0) << id;
    }
    // The setting is one text of entries separated by semicolons, each a board id, a colon and a
    // version.
    const std::string versions = Stored("settings/bup");
    std::size_t start = 0;
    int listed = 0;
    while (start < versions.size()) {
        // The last entry has no semicolon after it, so find gives npos and the minimum turns that
        // into the end of the text. For "b-01:3;b-02:1" the ends are 6 and 13; start then becomes
        // 14, past the size of 13, and the loop stops.
        const auto end = std::min(versions.find(';', start), versions.size());
        const auto entry = versions.substr(start, end - start);
        ASSERT_NE(entry.find(':'), std::string::npos) << entry;
        EXPECT_TRUE(boards.contains(entry.substr(0, entry.find(':')))) << entry;
        ++listed;
        start = end + 1;
    }
    EXPECT_EQ(listed, 15);
    EXPECT_EQ(Stored("dices/d-01/p"), "0c");
    EXPECT_EQ(Stored("stats/totalUsers"), 0);
    EXPECT_EQ(Stored("settings/v"), "3.9");
}

TEST_F(SeedDataTest, AnOperatorsChangesSurviveARestartAndWhatIsMissingComesBack)
{
    // Waiting on the returned future makes sure the change is stored before the restart.
    service->Set("default", "settings/rake", realtime::Node::Integer(15)).get();
    // Writing null removes the board, which gives the next start something to restore.
    service->Set("default", "boards/b-15", nullptr).get();
    Restart();
    // Seeding at start fills in what is absent and leaves an existing value alone, so the
    // operator's 15 stays while the removed board comes back with its price.
    EXPECT_EQ(Stored("settings/rake"), 15);
    EXPECT_EQ(Stored("boards/b-15/p"), 650000);
}

TEST_F(SeedDataTest, TheBundleAddressFollowsTheServerUnlessAnOperatorSetOne)
{
    duties->KeepBundleUrl("http://127.0.0.1:4000/bundles/");
    EXPECT_EQ(Stored("settings/ab_1_v2022357"), "http://127.0.0.1:4000/bundles/");
    // The stored address is one the server wrote itself, so a new one, here with another port,
    // replaces it.
    duties->KeepBundleUrl("http://127.0.0.1:4001/bundles/");
    EXPECT_EQ(Stored("settings/ab_2_v2022357"), "http://127.0.0.1:4001/bundles/");
    service->Set("default", "settings/ab_1_v2022357", realtime::Node::Text("https://cdn.example/b/")).get();
    duties->KeepBundleUrl("http://127.0.0.1:4002/bundles/");
    EXPECT_EQ(Stored("settings/ab_1_v2022357"), "https://cdn.example/b/");
    // The choice is made for each key separately: the operator's address in the first setting does
    // not stop the second from following the server.
    EXPECT_EQ(Stored("settings/ab_2_v2022357"), "http://127.0.0.1:4002/bundles/");
}

TEST_F(SeedDataTest, TheBanFlagIsSetAndCleared)
{
    duties->OnUserCreated("alice");
    duties->SetBanned("alice", BanState::Banned);
    EXPECT_EQ(Stored("users/alice/profile/b"), "1");
    duties->SetBanned("alice", BanState::Allowed);
    // Lifting the ban removes the key instead of storing another value, which brings the profile
    // back to the form a new user has.
    EXPECT_TRUE(Stored("users/alice/profile/b").is_null());
    EXPECT_TRUE(Stored("users/alice/profile/bC").is_number()) << "the rest of the profile stays";
    duties->SetBanned("nobody", BanState::Banned);
    EXPECT_TRUE(Stored("users/nobody").is_null()) << "no partial record for an unknown user";
}

// Keeps the token and the title of each message in order, so a test can check both where a push
// went and how many were sent.
struct RecordingSender : PushSender {
    void Send(const Message& message) override { sent.push_back(message.token + ": " + message.title); }
    std::vector<std::string> sent;
};

TEST_F(SeedDataTest, PushGoesToTheTokenInTheProfile)
{
    auto sender = std::make_shared<RecordingSender>();
    // The duties hold a reference to the service, so the running pair is stopped before the
    // service is replaced, and the new service is built before the duties that use it. Both are
    // made by hand here to pass in the recording sender.
    Stop();
    service = std::make_unique<DatabaseService>(std::make_unique<SqliteStore>(":memory:"));
    GameDutiesOptions options;
    options.ticking = GameDutiesOptions::Ticking::Manual;
    options.push = sender;
    duties = std::make_unique<GameDuties>(*service, clock, options);
    duties->OnUserCreated("alice");
    // Without a token in the profile there is nowhere to send to: the call returns false, and the
    // list checked below has no entry for it.
    EXPECT_FALSE(duties->SendPush("alice", "Free coins", "Collect them"));
    service->Set("default", "users/alice/profile/fcm", realtime::Node::Text("device-token")).get();
    EXPECT_TRUE(duties->SendPush("alice", "Free coins", "Collect them"));
    EXPECT_EQ(sender->sent, (std::vector<std::string>{ "device-token: Free coins" }));
    // A masked token must not show its middle part, since the log is readable by more people than
    // the token is meant for.
    EXPECT_EQ(LoggingPushSender::MaskToken("abcdefghijklmnopqrstuvwxyz").find("efgh"), std::string::npos);
}

} // namespace
} // namespace server::testing
