// The records the server writes for the game, read back through a real socket
// with the client's own record readers.
#include <gtest/gtest.h>

#include <optional>

#include "NetworkClient.h"
#include "ServerFixture.h"
#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Dice.h"
#include "core/DatabaseEntities/OwnedDice.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/DatabaseEntities/RecordFormatError.h"
#include "core/DatabaseEntities/Stat.h"
#include "platform/backend/DatabaseReference.h"
#include "platform/realtime/NodeJson.h"

namespace e2e {
namespace {

// The record a reader builds from a snapshot; a fault of the node fails the test.
template <class Record> std::optional<Record> ReadRecord(const backend::DataSnapshot& snapshot)
{
    // A malformed node ends as one recorded failure and an empty optional, which names the fault
    // and the keys it concerns. Only RecordFormatError is caught; another exception leaves the
    // function and reaches gtest.
    try {
        return Record(snapshot);
    } catch (const DatabaseEntities::RecordFormatError& error) {
        // ADD_FAILURE records the fault but does not stop the test, so callers assert on the
        // optional before they dereference it.
        ADD_FAILURE() << error.what() << " " << testing::PrintToString(error.Keys());
        return std::nullopt;
    }
}

// Adds one read of the player's own record to the server fixture. The tests split that one
// snapshot into profile, stat and dices instead of fetching each part.
class GameRecordsTest : public ServerFixture {
protected:
    // The signed-in player's own users/<userId>, read once.
    backend::DataSnapshot OwnRecord(NetworkClient& client)
    {
        // The path is built from the signed-in id, so SignIn must have run on this client first.
        const auto record = AwaitTask(
            client, client.database.GetReference("users/" + client.auth.UserId()).GetValueAsync());
        // An ASSERT would need a void function, so a failed read is recorded here and the caller
        // goes on with a default snapshot.
        EXPECT_TRUE(record.IsCompletedSuccessfully());
        return record.IsCompletedSuccessfully() ? record.Result() : backend::DataSnapshot();
    }
};

TEST_F(GameRecordsTest, ANewUsersRecordReadsWithoutAFault)
{
    NetworkClient client(Port());
    SignIn(client);
    const std::string uid = client.auth.UserId();
    const auto snapshot = OwnRecord(client);
    ASSERT_TRUE(snapshot.Exists()) << "the record exists as soon as the sign-in returns";

    const auto read = ReadRecord<DatabaseEntities::Profile>(snapshot.Child("profile"));
    ASSERT_TRUE(read);
    const auto& profile = *read;
    EXPECT_GT(profile.CoinBalance, 0);
    // Without this check the comparison with the public mirror at the end could pass on two empty
    // texts.
    EXPECT_FALSE(profile.uid.empty());
    EXPECT_TRUE(profile.currentMatch.empty());

    const auto stat = ReadRecord<DatabaseEntities::Stat>(snapshot.Child("stat"));
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->cup, "zero");

    const auto dices = snapshot.Child("dices").Children();
    // Fatal, because front() on an empty list is undefined behaviour.
    ASSERT_EQ(dices.size(), 1u);
    const auto dice = ReadRecord<DatabaseEntities::OwnedDice>(dices.front());
    ASSERT_TRUE(dice);
    EXPECT_EQ(dice->ID, "d-01");

    // The public node is keyed by the sign-in's user id, while the value compared is the uid field
    // stored inside it against the one in the profile.
    const auto mirror = AwaitTask(client, client.database.GetReference("public/" + uid).GetValueAsync());
    ASSERT_TRUE(mirror.IsCompletedSuccessfully());
    EXPECT_EQ(mirror.Result().Child("uid").GetValue().AsText(), profile.uid);
}

TEST_F(GameRecordsTest, TheClientsOwnUploadsPassTheRules)
{
    NetworkClient client(Port());
    SignIn(client);
    const std::string uid = client.auth.UserId();
    const auto record = OwnRecord(client);
    auto read = ReadRecord<DatabaseEntities::Profile>(record.Child("profile"));
    ASSERT_TRUE(read);
    auto& profile = *read;
    // These edits touch only the local copy. They make the upload carry a changed balance, country
    // and device model rather than echo what the server wrote itself.
    profile.CoinBalance -= 50;
    profile.CountryCode = "ir";
    profile.deviceModel = "desktop";

    // The profile upload writes every key of its twin but the match id, one by one.
    std::vector<std::pair<std::string, backend::Value>> keys;
    // A named local keeps the JSON alive through the loop: items() only refers to the object it is
    // called on, and a temporary would be gone before the first step.
    const auto twin = profile.ToSerializable().ToUploadJson();
    for (const auto& [key, value] : twin.items()) {
        keys.emplace_back(key, backend::Value(realtime::NodeJson::FromJson(nlohmann::json(value))));
    }
    const auto profileRef = client.database.GetReference("users/" + uid + "/profile");
    const auto upload = AwaitTask(client, profileRef.UpdateChildrenAsync(keys));
    // The streamed text is evaluated only when the expectation fails, so Error() is not
    // dereferenced after a successful upload.
    EXPECT_TRUE(upload.IsCompletedSuccessfully()) << upload.Error()->message;

    // The statistics upload replaces the node with its twin.
    const auto stat = ReadRecord<DatabaseEntities::Stat>(record.Child("stat"));
    ASSERT_TRUE(stat);
    const auto statRef = client.database.GetReference("users/" + uid + "/stat");
    const auto statUpload
        = AwaitTask(client, statRef.SetRawJsonValueAsync(stat->ToSerializable().ToJson().dump()));
    EXPECT_TRUE(statUpload.IsCompletedSuccessfully()) << statUpload.Error()->message;

    // One update both clears cm, by writing null, and sets bC to 100. The server has to accept the
    // pair, whereas the next write, which puts another match id into cm, has to be refused.
    const auto escrow
        = AwaitTask(client, profileRef.UpdateChildrenAsync({ { "cm", nullptr }, { "bC", 100 } }));
    EXPECT_TRUE(escrow.IsCompletedSuccessfully());
    const auto match = AwaitTask(client, profileRef.Child("cm").SetValueAsync("someone_else"));
    // Fatal, because the next line dereferences the error.
    ASSERT_TRUE(match.IsFaulted());
    EXPECT_EQ(match.Error()->code, -3);
}

TEST_F(GameRecordsTest, TheCataloguesReadWithoutAFault)
{
    NetworkClient client(Port());
    SignIn(client);
    const auto boards = AwaitTask(client, client.database.GetReference("boards").GetValueAsync());
    ASSERT_TRUE(boards.IsCompletedSuccessfully());
    ASSERT_GE(boards.Result().ChildrenCount(), 3u) << "duels use the third board";
    for (const auto& snapshot : boards.Result().Children()) {
        const auto board = ReadRecord<DatabaseEntities::Board>(snapshot);
        // The node's key is streamed since there is no record to take an ID from when the read
        // failed.
        ASSERT_TRUE(board) << snapshot.Key();
        // Level 0 passes with any minimum. Above it a minimum is required: level 5 with a minimum
        // of 5 passes, level 5 with 0 fails.
        EXPECT_TRUE(board->Level == 0 || board->MinimumGem > 0) << board->ID << " could never be played";
        EXPECT_GT(board->MaximumDouble(), 0) << board->ID;
    }
    const auto dices = AwaitTask(client, client.database.GetReference("dices").GetValueAsync());
    ASSERT_TRUE(dices.IsCompletedSuccessfully());
    for (const auto& snapshot : dices.Result().Children()) {
        const auto dice = ReadRecord<DatabaseEntities::Dice>(snapshot);
        ASSERT_TRUE(dice) << snapshot.Key();
        EXPECT_TRUE(dice->IsCoinBased() || dice->IsGemBased()) << dice->ID;
    }
    // The expected address is put together from this fixture's own base URL, so it follows the
    // server of the current run.
    const auto address
        = AwaitTask(client, client.database.GetReference("settings/ab_1_v2022357").GetValueAsync());
    ASSERT_TRUE(address.IsCompletedSuccessfully());
    EXPECT_EQ(address.Result().GetValue().AsText(), BaseUrl() + "/bundles/");
}

TEST_F(GameRecordsTest, TwoSearchesMeetInAMatchAndTakeTurnsThroughTheServer)
{
    NetworkClient alice(Port());
    NetworkClient bob(Port());
    SignIn(alice);
    SignIn(bob);
    std::string aliceMatch;
    const auto cm = alice.database.GetReference("users/" + alice.auth.UserId() + "/profile/cm");
    // Runs while the clients are pumped. The node may not exist yet at the first event, so a
    // missing value leaves aliceMatch empty and the wait below goes on.
    cm.OnValueChanged([&](const backend::DatabaseEvent& event) {
        if (event.snapshot.Exists()) {
            aliceMatch = event.snapshot.GetValue().AsText();
        }
    });
    // Each request is awaited before the next is sent, so Alice is always the first to ask. The
    // expected id, Alice's then Bob's, depends on that order.
    for (auto* client : { &alice, &bob }) {
        const auto request = AwaitTask(*client,
            client->database.GetReference("requests/b-01/" + client->auth.UserId()).SetValueAsync(true));
        ASSERT_TRUE(request.IsCompletedSuccessfully()) << request.Error()->message;
    }
    ASSERT_TRUE(PumpUntil({ &alice, &bob }, [&] { return !aliceMatch.empty(); }));
    EXPECT_EQ(aliceMatch, alice.auth.UserId() + "_" + bob.auth.UserId());

    // The side in turn confirms it; the server answers with the other side's roll.
    const std::string rollPath = "matches/" + aliceMatch + "/roll";
    const auto aliceMatches = alice.OpenInstance("random-matches");
    const auto opening = AwaitTask(alice, aliceMatches.GetReference(rollPath).GetValueAsync());
    ASSERT_TRUE(opening.IsCompletedSuccessfully()) << opening.Error()->ToString();
    const std::string side = opening.Result().Child("t").GetValue().AsText();
    // Either side may open. Side "h" is Alice, whose id comes first in the match id; otherwise Bob
    // moves.
    auto& mover = side == "h" ? alice : bob;
    const auto matches = mover.OpenInstance("random-matches");
    const auto confirm = AwaitTask(mover, matches.GetReference(rollPath + "/c").SetValueAsync(side));
    ASSERT_TRUE(confirm.IsCompletedSuccessfully()) << confirm.Error()->ToString();
    // The roll is read afresh on each try until its t names another side than the one that
    // confirmed, which shows that the turn has passed.
    ASSERT_TRUE(PumpUntil({ &mover }, [&] {
        const auto next = AwaitTask(mover, matches.GetReference(rollPath).GetValueAsync());
        return next.IsCompletedSuccessfully() && next.Result().Child("t").GetValue().AsText() != side;
    }));
}

// One sign-in falls before the restart and one after it, so the total must be 2. A count lost in
// the restart would give 1, and the first user counted again would give 3.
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
