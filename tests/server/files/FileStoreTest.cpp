/*
 * Checks who may write and read a stored file, how its download address behaves, what limits
 * uploads and what opening the store clears away. A store works over a database and a folder of
 * blobs; Put returns an address ending in a token, and ReadByToken gives the bytes for that token
 * without asking for a user, while Read and DownloadUrl take the user's id. ServiceOutcome turns
 * the result of a call into a text, "ok" or the error's code, so refusals can be compared in
 * tables.
 */
#include "server/files/FileStore.h"

#include <gtest/gtest.h>

#include <fstream>

#include "server/ServerTestFolder.h"
#include "server/ServiceError.h"
#include "server/ServiceOutcome.h"
#include "server/SimulatedClock.h"
#include "server/store/SqliteConnection.h"

namespace server {
namespace {

// The order of the members matters: the folder must exist before the database opens in it, and the
// store needs both. Destruction runs the other way, so the store and the database are closed
// before the folder goes.
class FileStoreTest : public ::testing::Test {
protected:
    testing::ServerTestFolder folder;
    SimulatedClock clock{ 1'000 };
    SqliteConnection db{ folder.path / "files.db" };
    // The cap of 64 bytes is small enough for the tests to reach it exactly.
    FileStore files{ db, folder.path / "blobs", 64, clock };
};

TEST_F(FileStoreTest, AccessFollowsThePathsOwnerAndChat)
{
    // A clip under vc names its owner and then its chat: the owner writes it, both names in the
    // chat id read it, and an owner outside the chat gets neither. Files under users are written
    // by their owner and readable by others. A malformed path is reported as invalid even to its
    // owner. The id ali_ce is rejected outright; an underscore inside a user id would make chat
    // ids such as alice_bob ambiguous.
    const struct {
        std::string uid;
        std::string path;
        std::string write;
        std::string read;
    } cases[] = {
        { "alice", "vc/alice/alice_bob/m1", "ok", "ok" },
        { "bob", "vc/alice/alice_bob/m1", "permission-denied", "ok" },
        { "carol", "vc/alice/alice_bob/m1", "permission-denied", "permission-denied" },
        { "alice", "vc/alice/bob_carol/m1", "permission-denied", "permission-denied" },
        { "alice", "vc/alice/alice_bob", "permission-denied", "permission-denied" },
        { "alice", "users/alice/pic", "ok", "ok" },
        { "bob", "users/alice/pic", "permission-denied", "ok" },
        { "alice", "elsewhere/x", "permission-denied", "permission-denied" },
        { "alice", "vc/alice/../../x", "invalid-argument", "invalid-argument" },
        { "alice", "users/alice/./pic", "invalid-argument", "invalid-argument" },
        { "alice", "/users/alice/pic", "invalid-argument", "invalid-argument" },
        { "alice", "users/alice/pic/", "invalid-argument", "invalid-argument" },
        { "alice", "users/alice/a b", "invalid-argument", "invalid-argument" },
        { "alice", "users/alice/" + std::string(129, 'x'), "invalid-argument", "invalid-argument" },
        { "ali_ce", "users/ali_ce/pic", "unauthenticated", "unauthenticated" },
        { "", "users/alice/pic", "unauthenticated", "unauthenticated" },
    };
    // The owners write first, so the reads below find their files.
    files.Put("alice", "vc/alice/alice_bob/m1", "clip", "");
    files.Put("alice", "users/alice/pic", "pic", "");
    for (const auto& test : cases) {
        // A clip can be written once and the one in the table exists already, so the row that
        // expects "ok" for it is not written again; the call before the loop has shown that it
        // works.
        if (test.write != "ok" || test.path.rfind("vc/", 0) != 0) {
            EXPECT_EQ(
                testing::ServiceOutcome([&] { files.Put(test.uid, test.path, "x", "http://h"); }), test.write)
                << test.uid << " writes " << test.path;
        }
        EXPECT_EQ(
            testing::ServiceOutcome([&] { files.DownloadUrl(test.uid, test.path, "http://h"); }), test.read)
            << test.uid << " reads " << test.path;
    }
}

TEST_F(FileStoreTest, BlobsHaveGeneratedNamesAndTokensGiveTheBytes)
{
    // The length is given because the text begins with a zero byte; without it the string would
    // end there and be empty.
    const auto url = files.Put("alice", "users/alice/pic", std::string("\0bin", 4), "http://h");
    const std::string prefix = "http://h/blobs/";
    ASSERT_EQ(url.rfind(prefix, 0), 0u);
    const auto token = url.substr(prefix.size());
    EXPECT_EQ(token.size(), 48u);
    EXPECT_EQ(files.ReadByToken(token), std::string("\0bin", 4));
    // A token has to match in full: one more character at the end finds nothing.
    EXPECT_EQ(testing::ServiceOutcome([&] { files.ReadByToken(token + "0"); }), "not-found");
    // File names on disk must not carry what the user typed, so the last part of the path may not
    // appear in them.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path / "blobs")) {
        EXPECT_EQ(entry.path().filename().string().find("pic"), std::string::npos);
    }

    // A rewrite of a user file replaces it: the old address stops working.
    const auto newer = files.Put("alice", "users/alice/pic", "new", "http://h");
    EXPECT_EQ(testing::ServiceOutcome([&] { files.ReadByToken(token); }), "not-found");
    EXPECT_EQ(files.Read("bob", "users/alice/pic"), "new");
    // Asking for the address gives the one the latest write returned and does not make a new
    // token.
    EXPECT_EQ(files.DownloadUrl("bob", "users/alice/pic", "http://h"), newer);
}

TEST_F(FileStoreTest, ClipsAreWrittenOnceAndSizesAreCapped)
{
    files.Put("alice", "vc/alice/alice_bob/m1", "first", "");
    // Even the owner is refused, so a clip that was heard cannot be exchanged later.
    EXPECT_EQ(testing::ServiceOutcome([&] { files.Put("alice", "vc/alice/alice_bob/m1", "second", ""); }),
        "permission-denied");
    EXPECT_EQ(files.Read("bob", "vc/alice/alice_bob/m1"), "first");
    // The cap is inclusive: 65 bytes are too many, 64 still fit.
    EXPECT_EQ(
        testing::ServiceOutcome([&] { files.Put("alice", "users/alice/big", std::string(65, 'x'), ""); }),
        "too-large");
    EXPECT_EQ(
        testing::ServiceOutcome([&] { files.Put("alice", "users/alice/limit", std::string(64, 'x'), ""); }),
        "ok");
}

TEST_F(FileStoreTest, OpeningRemovesWhatAnInterruptedUploadLeftBehind)
{
    const auto url = files.Put("alice", "users/alice/pic", "kept", "http://h");
    const auto blobs = folder.path / "blobs";
    // The 32-character name has the form of a finished blob, and the same form with .part that of
    // an unfinished one. The third name fits neither, so the store must leave it alone.
    const std::string orphan(32, 'a');
    const std::string partial = std::string(32, 'b') + ".part";
    const std::string foreign = "notes.txt";
    for (const auto& name : { orphan, partial, foreign }) {
        // The temporary stream closes at the end of the statement, so the file is on disk before
        // the store opens.
        std::ofstream(blobs / name) << "left over";
    }

    // The cleaning happens in the constructor. It uses the same database, which is how it can tell
    // the blob still in use from the orphan.
    const FileStore reopened{ db, blobs, 64, clock };
    EXPECT_FALSE(std::filesystem::exists(blobs / orphan)) << "a blob no path refers to";
    EXPECT_FALSE(std::filesystem::exists(blobs / partial)) << "an unfinished upload";
    EXPECT_TRUE(std::filesystem::exists(blobs / foreign)) << "a file the store did not make";
    EXPECT_EQ(files.ReadByToken(url.substr(std::string("http://h/blobs/").size())), "kept");
    // Two entries remain, the blob of the kept picture and the foreign file; the count would also
    // reveal a leftover that the checks by name do not cover.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(blobs), std::filesystem::directory_iterator()), 2);
}

} // namespace
} // namespace server
