// Two players start the game against one server, as the README has it: two
// client programs with their own data folders and `--server` (each a child
// process of this test, RoadClient.cpp), the server in this test on a loopback
// port. Both tap the same board's card, the server pairs them with each other,
// they play the money game by taps to its result, the coins are settled on
// both, and both are back in the lobby.
//
// The test steps both programs in lockstep and moves the server's clock with
// them, so the search time, the turn clocks and the server's pairing window
// read the same time everywhere; each program's step waits for its requests.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/ServerFixture.h"
#include "server/CommandedChild.h"

namespace app::testing {
namespace {

using nlohmann::json;

class TwoClientsTest : public e2e::ServerFixture {
protected:
    static constexpr double STEP_SECONDS = 0.05;
    static constexpr std::chrono::hours WEEK_AND_A_DAY{ 8 * 24 };

    struct Client : server::testing::CommandedChild {
        // The program's clock starts at 0 where the world's reads startedAtMs.
        Client(const std::string& serverUrl, const std::filesystem::path& folder, std::int64_t startedAtMs)
            : CommandedChild({ { "BG_ROAD_CLIENT_FOLDER", folder.string() }, { "BG_ROAD_CLIENT_SERVER", serverUrl } },
                std::chrono::seconds(60))
            , startedAtMs(startedAtMs)
        {
        }
        bool InLobby() const { return state.value("lobby", false); }
        bool Shows(const char* key) const { return state.value(key, false); }
        const json& Match() const { return state["match"]; }
        std::string Uid() const { return state.value("uid", ""); }
        std::int64_t Coins() const { return state.value("coins", std::int64_t{ -1 }); }
        void StepTo(std::int64_t worldMs, bool play)
        {
            Send({ { "op", "step" }, { "until", static_cast<double>(worldMs - startedAtMs) / 1000.0 },
                { "play", play } });
        }

        std::int64_t startedAtMs;
    };

    TwoClientsTest()
    {
        SetWorld(0);
    }

    ~TwoClientsTest() override
    {
        QuitClients();
        if (HasFailure()) {
            server::testing::KeepChildLogs({ { "first", dataDir / "first" / "client.log" },
                { "second", dataDir / "second" / "client.log" } });
        }
    }

    // Both players start the game, each with its own data folder, against the server.
    void StartClients()
    {
        const std::string url = "ws://127.0.0.1:" + std::to_string(Port());
        first = std::make_unique<Client>(url, dataDir / "first", worldMs);
        second = std::make_unique<Client>(url, dataDir / "second", worldMs);
    }
    // Both quit the game; each program ends cleanly.
    void QuitClients()
    {
        for (auto* client : { &first, &second }) {
            if (*client) {
                (*client)->Send({ { "op", "quit" } });
            }
        }
        for (auto* client : { &first, &second }) {
            if (*client) {
                const auto ended = (*client)->process.Finish("ended", std::chrono::seconds(60));
                EXPECT_EQ(ended.value_or("none"), "0") << "the program ends cleanly";
                client->reset();
            }
        }
    }

    // One step of the world on the server and both programs.
    void Step(bool play)
    {
        SetWorld(worldMs + static_cast<std::int64_t>(STEP_SECONDS * 1000.0));
        first->StepTo(worldMs, play);
        second->StepTo(worldMs, play);
        first->Receive();
        second->Receive();
    }

    // Steps until the condition holds; false after maxSeconds of world time or a child gone silent.
    bool RunUntil(const std::function<bool()>& condition, double maxSeconds, bool play = false)
    {
        const std::int64_t end = worldMs + static_cast<std::int64_t>(maxSeconds * 1000.0);
        while (!condition()) {
            if (worldMs > end || first->Has("error") || second->Has("error")) {
                return false;
            }
            Step(play);
        }
        return true;
    }
    bool Both(const std::function<bool(const Client&)>& test) const { return test(*first) && test(*second); }
    std::string Dump() const { return "first: " + first->state.dump() + "\nsecond: " + second->state.dump(); }

    std::unique_ptr<Client> first;
    std::unique_ptr<Client> second;
};

// What the stake rules leave a player with after a settled game: both paid the
// stake at risk (the board's price at the search, more with each cube taken);
// the loser pays nothing more, and the winner has the pot (the stake once, and
// once again for each point of the win) less the commission.
std::int64_t SettledCoins(std::int64_t before, const json& result)
{
    const std::int64_t stake = result.value("stake", std::int64_t{ 0 });
    const std::int64_t won = result.value("userWon", false) ? result.value("winnerCoins", std::int64_t{ 0 }) : 0;
    return before - stake + won;
}

// Two players who joined more than a week ago (new players meet the computer
// in their first searches): each started the game once then, and starts it
// again now.
TEST_F(TwoClientsTest, TwoPlayersOnTheSameBoardPlayEachOtherToTheResultAndAreBackInTheLobby)
{
    const auto inLobby = [&] { return Both([](const Client& c) { return c.InLobby() && c.Coins() >= 0; }); };
    StartClients();
    ASSERT_TRUE(RunUntil(inLobby, 180.0)) << Dump();
    const std::string firstUid = first->Uid();
    const std::string secondUid = second->Uid();
    QuitClients();
    SetWorld(worldMs + std::chrono::duration_cast<std::chrono::milliseconds>(WEEK_AND_A_DAY).count());
    StartClients();
    ASSERT_TRUE(RunUntil(inLobby, 180.0)) << Dump();
    EXPECT_EQ(first->Uid(), firstUid) << "the same player again";
    EXPECT_EQ(second->Uid(), secondUid) << "the same player again";
    const std::int64_t firstBefore = first->Coins();
    const std::int64_t secondBefore = second->Coins();
    first->Command({ { "op", "screenshot" }, { "name", "two_first_lobby.png" } });

    // Both tap the first board's card in the same frame.
    const json firstTap = first->Command({ { "op", "tap" }, { "on", "card" } });
    const json secondTap = second->Command({ { "op", "tap" }, { "on", "card" } });
    ASSERT_TRUE(firstTap.value("tapped", false) && secondTap.value("tapped", false)) << Dump();
    ASSERT_EQ(firstTap["board"], secondTap["board"]);
    const double searchSeconds = firstTap.value("searchSeconds", 0.0);
    const double tappedAt = static_cast<double>(worldMs) / 1000.0;
    ASSERT_TRUE(RunUntil([&] { return Both([](const Client& c) { return c.Shows("searching"); }); }, 5.0)) << Dump();

    // Paired with each other, not with the computer, within the board's search time.
    ASSERT_TRUE(RunUntil(
        [&] {
            return Both([](const Client& c) { return c.Has("match") && c.Match().value("turnDecided", false); });
        },
        searchSeconds + 30.0))
        << Dump();
    EXPECT_LT(static_cast<double>(worldMs) / 1000.0 - tappedAt, searchSeconds + 10.0);
    for (const Client* client : { first.get(), second.get() }) {
        EXPECT_FALSE(client->Match().value("isBot", true)) << Dump();
        EXPECT_FALSE(client->Match().value("botPlayer", true)) << Dump();
    }
    EXPECT_EQ(first->Match()["opponent"], second->Uid());
    EXPECT_EQ(second->Match()["opponent"], first->Uid());
    EXPECT_EQ(first->Match()["id"], second->Match()["id"]);
    first->Command({ { "op", "screenshot" }, { "name", "two_first_board.png" } });

    // The game by taps on both, to the result screen on both.
    ASSERT_TRUE(RunUntil([&] { return Both([](const Client& c) { return c.Shows("resultShown"); }); }, 1500.0, true))
        << Dump();
    first->Command({ { "op", "screenshot" }, { "name", "two_first_result.png" } });
    second->Command({ { "op", "screenshot" }, { "name", "two_second_result.png" } });
    const json firstResult = first->state["result"];
    const json secondResult = second->state["result"];
    ASSERT_TRUE(first->Has("result") && second->Has("result")) << Dump();
    EXPECT_NE(firstResult["userWon"], secondResult["userWon"]) << "one winner";
    EXPECT_EQ(firstResult["winCount"], secondResult["winCount"]);
    EXPECT_FALSE(firstResult.value("isBot", true));
    // The stake at risk is the board's price times the cube, the same on both.
    EXPECT_EQ(firstResult["cube"], secondResult["cube"]);
    EXPECT_EQ(firstResult.value("stake", 0), firstResult.value("price", 0) * firstResult.value("cube", 0));
    EXPECT_EQ(firstResult["stake"], secondResult["stake"]);
    EXPECT_EQ(firstResult["winnerCoins"], secondResult["winnerCoins"]);
    for (const Client* client : { first.get(), second.get() }) {
        EXPECT_GT(client->state.value("taps", 0), 10);
        EXPECT_GT(client->state.value("turnsEnded", 0), 0);
    }

    // Back to the lobby with the result screen's button; the coins settled on both.
    for (Client* client : { first.get(), second.get() }) {
        const json& tap = client->Command({ { "op", "tap" }, { "on", "button" }, { "term", "GoToLobby" } });
        EXPECT_TRUE(tap.value("tapped", false)) << tap.dump();
    }
    const std::int64_t firstAfter = SettledCoins(firstBefore, firstResult);
    const std::int64_t secondAfter = SettledCoins(secondBefore, secondResult);
    ASSERT_TRUE(RunUntil(
        [&] { return first->InLobby() && second->InLobby() && first->Coins() == firstAfter && second->Coins() == secondAfter; },
        60.0))
        << "expected " << firstAfter << " and " << secondAfter << "\n"
        << Dump();
    const Client& winner = firstResult.value("userWon", false) ? *first : *second;
    const Client& loser = &winner == first.get() ? *second : *first;
    EXPECT_GT(winner.Coins(), &winner == first.get() ? firstBefore : secondBefore) << "the winner is up";
    EXPECT_LT(loser.Coins(), &loser == first.get() ? firstBefore : secondBefore) << "the loser is down";
    first->Command({ { "op", "screenshot" }, { "name", "two_first_back_in_lobby.png" } });
}

} // namespace
} // namespace app::testing
