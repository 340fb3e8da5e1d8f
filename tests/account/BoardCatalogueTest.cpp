// The board catalogue against a real server: versions decide what is read, a
// missing, malformed or never-answering board neither empties the lobby nor
// stops the start, and each failed board is read again at the next start.
#include "account/BoardCatalogue.h"

#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "core/AppPreferences.h"
#include "platform/realtime/DatabaseProtocol.h"

namespace account::testing {
namespace {

// Passes everything on except the reads it is told to swallow: they never get an answer.
class SwallowingTransport : public backend::DatabaseTransport {
public:
    // The parameters hide the members of the same names, so the moves in the initialisers take
    // from the parameters.
    SwallowingTransport(std::unique_ptr<backend::DatabaseTransport> inner, std::string swallowedPath)
        : inner(std::move(inner))
        , swallowedPath(std::move(swallowedPath))
    {
    }
    void Start(Handlers handlers) override { inner->Start(std::move(handlers)); }
    void Send(nlohmann::json request) override
    {
        // Dropped without an error while the connection looks healthy, so the caller has to give
        // up by itself. A write to the same path, or a read of another, goes through.
        if (request.value(realtime::DatabaseProtocol::OP, "") == realtime::DatabaseProtocol::OP_GET
            && request.value(realtime::DatabaseProtocol::PATH, "") == swallowedPath) {
            return;
        }
        inner->Send(std::move(request));
    }
    bool IsConnected() const override { return inner->IsConnected(); }
    void Stop() override { inner->Stop(); }

private:
    std::unique_ptr<backend::DatabaseTransport> inner;
    std::string swallowedPath;
};

class BoardCatalogueTest : public AccountFixture {
protected:
    // Keeps the catalogue's own order, which the tests compare along with the ids.
    std::vector<std::string> Ids() const
    {
        std::vector<std::string> ids;
        const auto boards = account->Boards();
        for (const auto& board : *boards) {
            ids.push_back(board->ID);
        }
        return ids;
    }
    std::string NameOf(const std::string& id) const
    {
        const auto boards = account->Boards();
        for (const auto& board : *boards) {
            if (board->ID == id) {
                return board->Name;
            }
        }
        return {};
    }
    // Changes the name but not the version, so a new name seen later proves that the board was
    // read.
    void RenameOnServer(const std::string& id, const std::string& name)
    {
        ServerSet("boards/" + id + "/n", name);
    }
};

TEST_F(BoardCatalogueTest, OnlyABoardWhoseVersionRoseIsReadAndItKeepsItsPlace)
{
    RunInitialize();
    RenameOnServer("b-01", "Renamed one");
    RenameOnServer("b-02", "Renamed two");
    // The first start stored version 1 for the three boards. Here b-02 alone rises, to 2, so the
    // new name of b-01 stays unseen.
    ServerSet("settings/bup", "b-01:1;b-02:2;b-03:1");
    EventLog events;
    RunInitialize();
    EXPECT_EQ(Ids(), (std::vector<std::string>{ "b-01", "b-02", "b-03" }));
    EXPECT_EQ(NameOf("b-02"), "Renamed two");
    EXPECT_EQ(NameOf("b-01"), "Beginner") << "an unchanged version is not read";
    EXPECT_EQ(events.Count(Events::BOARD_LOAD_RESULT), 1);
    EXPECT_EQ(AppPreferences::GetString("b-02-v"), "2");
    EXPECT_EQ(AppPreferences::GetString(BoardCatalogue::LOCAL_VERSIONS_KEY), "b-01:1;b-02:2;b-03:1");
}

TEST_F(BoardCatalogueTest, ARemovedBoardLeavesWithItsVersionAndNothingIsAnnounced)
{
    RunInitialize();
    ServerSet("settings/bup", "b-01:1;b-03:1");
    EventLog events;
    RunInitialize();
    EXPECT_EQ(Ids(), (std::vector<std::string>{ "b-01", "b-03" }));
    EXPECT_FALSE(AppPreferences::HasKey("b-02-v"));
    // Nothing was read, and dropping a board is not announced by itself.
    EXPECT_EQ(events.Count(Events::BOARD_LOAD_RESULT), 0);
}

TEST_F(BoardCatalogueTest, AReorderedListReadsNothingAndIsStored)
{
    RunInitialize();
    // Same versions in another order: the list's text differs from the stored one, though no board
    // needs reading.
    ServerSet("settings/bup", "b-03:1;b-01:1;b-02:1");
    RenameOnServer("b-01", "Renamed");
    EventLog events;
    RunInitialize();
    EXPECT_EQ(NameOf("b-01"), "Beginner");
    EXPECT_EQ(events.Count(Events::BOARD_LOAD_RESULT), 0);
    EXPECT_EQ(AppPreferences::GetString(BoardCatalogue::LOCAL_VERSIONS_KEY), "b-03:1;b-01:1;b-02:1");
}

TEST_F(BoardCatalogueTest, MissingMalformedAndSilentBoardsAreReadAgainAtTheNextStart)
{
    // Set before the restart, because the new client builds its transports through it. The other
    // database instances keep their plain socket.
    wrapTransport = [](const std::string& instance, std::unique_ptr<backend::DatabaseTransport> socket)
        -> std::unique_ptr<backend::DatabaseTransport> {
        if (instance != "default") {
            return socket;
        }
        return std::make_unique<SwallowingTransport>(std::move(socket), "boards/b-06");
    };
    RestartClient();
    // Three ways to fail in one start: b-04 has no record, b-05 lacks its price and the read of
    // b-06 gets no answer.
    ServerSet("boards/b-05", { { "n", "No price" } });
    ServerSet("boards/b-06", Board("Silent", 50, 0));
    ServerSet("settings/bup", "b-01:1;b-04:1;b-05:1;b-06:1;b-02:1;b-03:1");
    RunInitialize();
    ASSERT_FALSE(failure);
    EXPECT_EQ(progress.back(), 1.0F) << "the start goes on without the boards it could not read";
    EXPECT_EQ(Ids(), (std::vector<std::string>{ "b-01", "b-02", "b-03" }));
    // The list is stored once the boards it names have been read, so here the key is still absent
    // and the next start compares afresh.
    EXPECT_FALSE(AppPreferences::HasKey(BoardCatalogue::LOCAL_VERSIONS_KEY));

    // Next start, with the boards in place and the server answering.
    wrapTransport = nullptr;
    RestartClient();
    ServerSet("boards/b-04", Board("Late", 300, 0));
    ServerSet("boards/b-05", Board("Mended", 400, 0));
    RenameOnServer("b-01", "Renamed");
    RunInitialize();
    // The late boards go behind the three already held, although the list names them earlier.
    EXPECT_EQ(Ids(), (std::vector<std::string>{ "b-01", "b-02", "b-03", "b-04", "b-05", "b-06" }));
    EXPECT_EQ(NameOf("b-01"), "Beginner") << "boards read before are not read again";
    EXPECT_EQ(AppPreferences::GetString(BoardCatalogue::LOCAL_VERSIONS_KEY),
        "b-01:1;b-04:1;b-05:1;b-06:1;b-02:1;b-03:1");
}

TEST_F(BoardCatalogueTest, MalformedEntriesOfTheListAreSkipped)
{
    // junk has no colon, b-02: no version and :4 no id, and b-01:2 repeats an id already taken.
    // What remains is b-01:1 and b-03:1.
    ServerSet("settings/bup", "b-01:1;junk;b-02:;b-01:2;:4;b-03:1");
    RunInitialize();
    ASSERT_FALSE(failure);
    EXPECT_EQ(Ids(), (std::vector<std::string>{ "b-01", "b-03" }));
    EXPECT_EQ(BoardCatalogue::ParseVersions("a:1;b:2").size(), 2U);
    EXPECT_TRUE(BoardCatalogue::ParseVersions("").empty());
}

TEST_F(BoardCatalogueTest, AnUnchangedListStillReadsTheBoardsTheCacheLacks)
{
    RunInitialize();
    // Takes b-01 out of the cache while the stored list stays as it was. The board is read again
    // and joins at the end, giving b-02, b-03, b-01.
    account->cachedData->boards.erase(account->cachedData->boards.begin());
    RunInitialize();
    EXPECT_EQ(Ids(), (std::vector<std::string>{ "b-02", "b-03", "b-01" }));
}

TEST_F(BoardCatalogueTest, AListTheServerLostKeepsTheCatalogue)
{
    RunInitialize();
    // A null in an update removes the key, and get waits until the server has done so before the
    // client starts again.
    server->Database()->Update("default", "settings", { { "bup", nullptr } }).get();
    EventLog events;
    RunInitialize();
    ASSERT_FALSE(failure);
    EXPECT_EQ(Ids().size(), 3U);
    EXPECT_EQ(events.Count(Events::BOARD_LOAD_RESULT), 1);
}

TEST_F(BoardCatalogueTest, LoadBoardsTellsTheLobbyOnlyWhenThereAreBoards)
{
    EventLog events;
    account->LoadBoards();
    EXPECT_EQ(events.Count(Events::BOARD_LOAD_RESULT), 0);
    RunInitialize();
    // Initialising may announce boards too, so its events are cleared before counting.
    events.Clear();
    account->LoadBoards();
    EXPECT_EQ(events.Count(Events::BOARD_LOAD_RESULT), 1);
    EXPECT_EQ(events.Last<Events::BOARD_LOAD_RESULT>().size(), 3U);
}

} // namespace
} // namespace account::testing
