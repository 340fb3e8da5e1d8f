// The records the server writes for the game, read back through a real socket
// with the client's own record readers.
#include <gtest/gtest.h>

#include "NetworkClient.h"
#include "ServerFixture.h"
#include "core/DatabaseEntities/OwnedDice.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/DatabaseEntities/Stat.h"
#include "platform/backend/DatabaseReference.h"

namespace e2e {
namespace {

class GameRecordsTest : public ServerFixture { };

TEST_F(GameRecordsTest, ANewUsersRecordReadsWithoutAFault)
{
    NetworkClient client(Port());
    SignIn(client);
    const std::string uid = client.auth.UserId();
    const auto record = AwaitTask(client, client.database.GetReference("users/" + uid).GetValueAsync());
    ASSERT_TRUE(record.IsCompletedSuccessfully());
    ASSERT_TRUE(record.Result().Exists()) << "the record exists as soon as the sign-in returns";

    // The readers raise on a missing key or a value of the wrong kind.
    const DatabaseEntities::Profile profile(record.Result().Child("profile"));
    EXPECT_GT(profile.CoinBalance, 0);
    EXPECT_FALSE(profile.uid.empty());
    EXPECT_TRUE(profile.currentMatch.empty());

    const DatabaseEntities::Stat stat(record.Result().Child("stat"));
    EXPECT_EQ(stat.cup, "zero");

    const auto dices = record.Result().Child("dices").Children();
    ASSERT_EQ(dices.size(), 1u);
    const DatabaseEntities::OwnedDice dice(dices.front());
    EXPECT_EQ(dice.ID, "d-01");

    const auto mirror = AwaitTask(client, client.database.GetReference("public/" + uid).GetValueAsync());
    ASSERT_TRUE(mirror.IsCompletedSuccessfully());
    EXPECT_EQ(mirror.Result().Child("uid").GetValue().AsText(), profile.uid);
}

TEST_F(GameRecordsTest, EachSignInIsCountedOnceAcrossARestart)
{
    NetworkClient first(Port());
    SignIn(first);
    RestartServer();
    NetworkClient second(Port());
    SignIn(second);
    const auto total = AwaitTask(second, second.database.GetReference("stats/totalUsers").GetValueAsync());
    ASSERT_TRUE(total.IsCompletedSuccessfully());
    EXPECT_EQ(total.Result().GetValue().AsInteger(), 2);
}

} // namespace
} // namespace e2e
