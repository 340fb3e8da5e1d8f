// Many players searching at once on one server, over loopback, each with its
// own connections and the match-maker's protocol: the stake taken by a
// transaction, the search request, the match id from the profile, the
// settlement opening, the match record and the opponent's profile.
// Figures: the time from the searches to both players holding their match
// (p50, p99), and the coins of the whole system before and after many
// searches with random cancellations, which must be equal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "online/MatchIdText.h"
#include "online/StakeEscrow.h"
#include "platform/backend/AuthClient.h"
#include "platform/backend/Database.h"
#include "platform/backend/DatabaseClient.h"
#include "platform/backend/HttpClient.h"
#include "platform/backend/WebSocketTransport.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/realtime/NodeJson.h"
#include "server/Server.h"
#include "server/ServerConfig.h"
#include "server/database/DatabaseService.h"

namespace {

using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
// With address instrumentation the load drops to 20 players and 2 rounds, so the coin run makes 40
// searches instead of 10,000.
constexpr int CLIENTS = 20;
constexpr int ROUNDS = 2;
#else
constexpr int CLIENTS = 200;
constexpr int ROUNDS = 50; // 10,000 searches
#endif
// A search takes at most one stake, so 50 rounds cost a player at most 5,000 of these coins and
// nobody runs short midway.
constexpr int START_COINS = 100000;
// The same number goes into the board's record, the escrow, the match's stat and the sum in
// Staked(); the coin check holds only while they agree.
constexpr int PRICE = 100;
constexpr const char* BOARD = "b-01";

// Takes its own copy because it sorts. The index is cut down to a whole number: with 300 samples,
// 0.99 * 299 = 296.01 picks index 296. A fraction outside 0 to 1 would index past the samples.
double Percentile(std::vector<double> samples, double fraction)
{
    // Without this, size() - 1 would wrap around on an empty vector.
    if (samples.empty()) {
        return 0;
    }
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1))];
}

// One server on a loopback port with a fresh folder and the catalogue's board.
struct BenchServer {
    BenchServer()
    {
        std::random_device seed;
        dir = std::filesystem::temp_directory_path() / ("bg-mm-bench-" + std::to_string(seed()));
        server::ServerConfig config;
        config.bindAddress = "127.0.0.1";
        config.dataDir = dir;
        config.passwordIterations = 1000;
        // Every player signs in from the same loopback address, so the allowance per address is
        // set far above the number of players.
        config.anonymousSignInsPerAddress = 1'000'000;
        server = std::make_unique<server::Server>(config);
        server->Start(0);
        // The board is stored before any player exists, because the search requests are filed
        // under its id.
        Set("boards/" + std::string(BOARD),
            { { "at", 15 }, { "n", "Beginner" }, { "d", 6 }, { "g", 0 }, { "gt", 60 }, { "l", 0 },
                { "p", PRICE }, { "s", 1 } });
    }
    ~BenchServer()
    {
        // The server goes before its folder, so nothing is deleted under a running server. The
        // error code keeps a failed removal from throwing out of the destructor.
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    void Set(const std::string& path, const nlohmann::json& value)
    {
        server->Database()->Set("default", path, realtime::NodeJson::FromJson(value)).get();
    }
    nlohmann::json Read(const std::string& path, const std::string& instance = "default")
    {
        server->Database()->Flush();
        return realtime::NodeJson::ToJson(server->Database()->Read(instance, path));
    }
    std::filesystem::path dir;
    std::unique_ptr<server::Server> server;
};

// One player: its connections to the default and random-matches instances and its search.
struct Player {
    // A search runs Taking, Waiting, Reading, Matched, and can end in Gone from any of the first
    // three. Matched and Gone last until Reset(). The callbacks of the stake and of the watcher
    // compare the phase first and drop what comes at the wrong time.
    enum class Phase { Idle, Taking, Waiting, Reading, Matched, Gone };

    Player(std::uint16_t port, engine::MainThreadQueue& queue, backend::HttpClient& http)
        : port(port)
        , queue(queue)
        , auth("http://127.0.0.1:" + std::to_string(port), queue, http)
    {
    }

    // The client takes ownership of the socket, so the raw pointer is taken before the move;
    // Connected() and the sign-in listener use it afterwards. The token is asked for through a
    // callback, so a reconnect gets the current one. The callback captures this, so a Player must
    // stay at its address.
    backend::Database Open(const std::string& instance)
    {
        backend::WebSocketTransport::Options options;
        options.serverUrl = "ws://127.0.0.1:" + std::to_string(port);
        options.instance = instance;
        options.initialBackoff = std::chrono::milliseconds(20);
        auto socket = std::make_unique<backend::WebSocketTransport>(options, [this] { return auth.Token(); });
        auto* raw = socket.get();
        transports.push_back(raw);
        auth.AddStateListener([raw] { raw->Reauthenticate(); });
        return backend::Database(backend::DatabaseClient::Create(instance, queue, std::move(socket)));
    }
    bool Connected() const
    {
        // This is also true while no transport has been opened, so it says something only after
        // Open().
        return std::all_of(transports.begin(), transports.end(), [](auto* t) { return t->IsConnected(); });
    }

    // The search as the match-maker runs it; cancelAfter < 0 never cancels.
    void Search(double cancelAfterMs)
    {
        phase = Phase::Taking;
        started = Clock::now();
        // The latest possible time point stands for no cancellation, so Tick() needs no extra
        // flag. Otherwise the delay is kept to the microsecond: 12.5 ms becomes 12,500.
        cancelAt = cancelAfterMs < 0
            ? Clock::time_point::max()
            : started + std::chrono::microseconds(static_cast<std::int64_t>(cancelAfterMs * 1000));
        const std::string me = auth.UserId();
        (void)database.GetReference("users/" + me + "/profile/cm").RemoveValueAsync();
        // The stake comes first. The request is written only in the continuation, once the outcome
        // is Taken, so a player who has not paid is not put up for pairing.
        escrow = Kestrune::StakeEscrow::Take(database.GetReference("users/" + me + "/profile/bC"), PRICE);
        escrow->Taking().ContinueWith([this, me](const auto&) {
            if (phase != Phase::Taking) {
                return;
            }
            // No request and no watcher exist yet, so the player goes straight to Gone without the
            // clean-up in Fail().
            if (escrow->GetOutcome() != Kestrune::StakeEscrow::Outcome::Taken) {
                phase = Phase::Gone;
                return;
            }
            // The phase must change before the watcher is attached, since its callback ignores
            // events outside Waiting.
            phase = Phase::Waiting;
            request = database.GetReference("requests/" + std::string(BOARD) + "/" + me);
            (void)request.SetValueAsync(true);
            watcher = database.GetReference("users/" + me + "/profile/cm")
                          .OnValueChanged([this, me](const backend::DatabaseEvent& event) {
                              // The value left by clearing the field is not text and is passed
                              // over here. An id that Accept turns down leaves the player waiting
                              // for another event.
                              const auto value = event.snapshot.GetValue();
                              if (phase != Phase::Waiting || value.Kind() != backend::ValueKind::Text) {
                                  return;
                              }
                              if (const auto id = Kestrune::MatchIdText::Accept(value.AsText(), me)) {
                                  ReadMatch(*id, me);
                              }
                          });
        });
    }
    void ReadMatch(const std::string& id, const std::string& me)
    {
        // Leaving Waiting at once stops a due cancellation in Tick() and a second event from
        // acting on a search that already has its match.
        phase = Phase::Reading;
        watcher.Remove();
        matchId = id;
        // The match record is in the random-matches instance, while the profiles and requests are
        // in the default one. Both players write the same stat value, so the order of their writes
        // does not matter.
        const auto record = matches.GetReference("matches/" + id);
        (void)record.Child("stat").SetRawJsonValueAsync(R"({"b":)" + std::to_string(PRICE) + R"(,"w":""})");
        record.GetValueAsync().ContinueWith([this, id, me](const auto& read) {
            if (!read.IsCompletedSuccessfully() || !read.Result().Exists()) {
                Fail();
                return;
            }
            // The opponent is worked out from the match id and the player's own id, so the record
            // just read only has to exist.
            const auto opponent = Kestrune::MatchIdText::OpponentOf(id, me);
            database.GetReference("users/" + opponent + "/profile")
                .GetValueAsync()
                .ContinueWith([this](const auto& profile) {
                    if (!profile.IsCompletedSuccessfully() || !profile.Result().Exists()) {
                        Fail();
                        return;
                    }
                    // The time is stamped only after the opponent's profile has arrived, so the
                    // figure includes both reads.
                    phase = Phase::Matched;
                    matched = Clock::now();
                });
        });
    }
    // A cancel or failure before the match: the request goes and the stake comes back.
    void Fail()
    {
        // The watcher goes first, so that an id arriving late cannot start a match for a player
        // who has given up. The escrow is kept, because Settled() still has to ask it about the
        // refund.
        watcher.Remove();
        (void)request.RemoveValueAsync();
        if (escrow) {
            escrow->Refund();
        }
        phase = Phase::Gone;
    }
    void Tick(Clock::time_point now)
    {
        // Only a waiting player can cancel. A cancellation that falls due while the stake is being
        // taken acts on the first tick after the phase becomes Waiting.
        if (phase == Phase::Waiting && now >= cancelAt) {
            Fail();
        }
    }
    bool Settled() const
    {
        if (phase == Phase::Matched) {
            return true;
        }
        if (phase != Phase::Gone || !escrow) {
            return false;
        }
        // A player who is Gone still counts as busy while a refund is on its way: with 100 taken
        // and a refund asked for, this holds only once the refund has completed. With no refund
        // asked for, or nothing taken, there is nothing to wait for.
        return !escrow->RefundAsked() || escrow->Taken() == 0
            || (escrow->Refunding().IsValid() && escrow->Refunding().IsCompleted());
    }
    void Reset()
    {
        // Call this only after Settled(), since it drops the escrow that tracks the refund. The
        // times, request and watcher stay, and the next Search() replaces them as it goes.
        phase = Phase::Idle;
        escrow.reset();
        matchId.clear();
    }

    std::uint16_t port;
    engine::MainThreadQueue& queue;
    backend::AuthClient auth;
    std::vector<backend::WebSocketTransport*> transports;
    backend::Database database;
    backend::Database matches;
    Phase phase = Phase::Idle;
    Clock::time_point started;
    Clock::time_point matched;
    Clock::time_point cancelAt;
    std::shared_ptr<Kestrune::StakeEscrow> escrow;
    backend::DatabaseReference request;
    backend::ListenerHandle watcher;
    std::string matchId;
};

struct Players {
    explicit Players(BenchServer& host)
        : host(host)
        , http(queue, 4)
    {
        // The order matters: the user ids used in the profile paths and the tokens for the sockets
        // exist only after sign-in, so the connections and the starting coins come after the first
        // wait.
        for (int i = 0; i < CLIENTS; ++i) {
            all.push_back(std::make_unique<Player>(host.server->Port(), queue, http));
        }
        int signedIn = 0;
        for (auto& player : all) {
            player->auth.SignInAnonymously(
                [&signedIn](const auto& result) { signedIn += result.Ok() ? 1 : 0; });
        }
        // A failed sign-in adds 0, so the count stays short and the wait lasts until the limit in
        // Run().
        Run([&] { return signedIn == CLIENTS; });
        for (auto& player : all) {
            player->database = player->Open("default");
            player->matches = player->Open("random-matches");
            host.Set("users/" + player->auth.UserId() + "/profile/bC", START_COINS);
        }
        Run([&] {
            return std::all_of(all.begin(), all.end(), [](const auto& p) { return p->Connected(); });
        });
    }
    // Drains completions until done holds (or two minutes pass).
    void Run(const std::function<bool()>& done)
    {
        const auto limit = Clock::now() + std::chrono::minutes(2);
        while (!done() && Clock::now() < limit) {
            const auto now = Clock::now();
            for (auto& player : all) {
                // Cancellations are driven from this loop, so they happen only while some caller
                // is waiting in Run().
                player->Tick(now);
            }
            // The loop sleeps only when nothing was delivered, so a burst of completions is
            // handled without added delay.
            if (queue.Drain() == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
    }
    std::int64_t Coins()
    {
        std::int64_t total = 0;
        for (auto& player : all) {
            // The balances come from the server's database, not from the players' connections.
            // With 200 players the first sum is 20,000,000.
            total += host.Read("users/" + player->auth.UserId() + "/profile/bC").get<std::int64_t>();
        }
        return total;
    }
    bool AllSettled()
    {
        return std::all_of(all.begin(), all.end(), [](const auto& p) { return p->Settled(); });
    }
    // Stakes in matches: each matched player's, once.
    std::int64_t Staked() const
    {
        // Both players of a match pay, so 30 pairs are 60 matched players and 6,000 coins.
        // Refunded players are Gone and add nothing.
        return std::count_if(all.begin(), all.end(), [](const auto& p) {
            return p->phase == Player::Phase::Matched;
        }) * static_cast<std::int64_t>(PRICE);
    }

    BenchServer& host;
    // Declared before the HTTP client and the players, which are built with a reference to it and
    // so must be destroyed first.
    engine::MainThreadQueue queue;
    backend::HttpClient http;
    std::vector<std::unique_ptr<Player>> all;
};

void BM_TwoHundredSearchesAtOnce(benchmark::State& state)
{
    BenchServer host;
    Players players(host);
    std::vector<double> pairMs;
    for (auto _ : state) {
        // All players are reset before the first search starts, so the searches go out close
        // together.
        for (auto& player : players.all) {
            player->Reset();
        }
        for (auto& player : players.all) {
            player->Search(-1);
        }
        players.Run([&] { return players.AllSettled(); });
        // Both players of a match hold it: the later one's time counts.
        std::map<std::string, Clock::time_point> byMatch;
        for (auto& player : players.all) {
            if (player->phase == Player::Phase::Matched) {
                // A new entry starts at the clock's epoch, so the first player's time replaces it
                // and the second player's counts only if it is later.
                auto& latest = byMatch[player->matchId];
                latest = std::max(latest, player->matched);
            }
        }
        // Every pair is measured from the first search of the round: players matched at 40 ms and
        // 55 ms give one sample of 55 ms, including the time spent sending out the other searches.
        const Clock::time_point start = players.all.front()->started;
        for (const auto& [id, both] : byMatch) {
            pairMs.push_back(std::chrono::duration<double, std::milli>(both - start).count());
        }
        // The server's pairing forgets them before the next round.
        for (auto& player : players.all) {
            (void)player->database.GetReference("users/" + player->auth.UserId() + "/profile/cm")
                .RemoveValueAsync();
        }
        players.Run([&] { return players.queue.Pending() == 0; });
    }
    state.counters["pairs"] = static_cast<double>(pairMs.size()) / static_cast<double>(state.iterations());
    state.counters["p50_ms"] = Percentile(pairMs, 0.5);
    state.counters["p99_ms"] = Percentile(pairMs, 0.99);
}
// Real time is used because the thread sleeps while the server works, which processor time would
// not show.
BENCHMARK(BM_TwoHundredSearchesAtOnce)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SearchesWithRandomCancellationsKeepEveryCoin(benchmark::State& state)
{
    BenchServer host;
    Players players(host);
    std::mt19937 random(2024); // fixed: the same cancellations every run
    std::uniform_real_distribution<double> when(0.0, 40.0);
    std::bernoulli_distribution cancels(0.5);
    const std::int64_t before = players.Coins();
    std::int64_t staked = 0;
    int searches = 0;
    for (auto _ : state) {
        for (int round = 0; round < ROUNDS; ++round) {
            for (auto& player : players.all) {
                player->Reset();
                // About half the searches get a cancellation between 0 and 40 ms after their own
                // start, so it can fall before, during or after pairing.
                player->Search(cancels(random) ? when(random) : -1);
                ++searches;
            }
            // The searches that will pair have paired once nothing is being taken or read for a while.
            const auto roundStart = Clock::now();
            players.Run([&] {
                // The 300 ms lie well beyond the latest cancellation time of 40 ms. Players still
                // Taking or Reading are waited for, as they are about to change phase.
                return Clock::now() > roundStart + std::chrono::milliseconds(300)
                    && std::none_of(players.all.begin(), players.all.end(), [](const auto& p) {
                           return p->phase == Player::Phase::Taking || p->phase == Player::Phase::Reading;
                       });
            });
            // A player left alone gives up as its search time would end.
            for (auto& player : players.all) {
                if (player->phase == Player::Phase::Waiting) {
                    player->Fail();
                }
            }
            players.Run([&] { return players.AllSettled(); });
            // Counted after the refunds have settled and before the next Reset() clears the phases
            // that Staked() reads.
            staked += players.Staked();
            // Old match ids and requests are cleared so that they do not carry over into the next
            // round's searches.
            for (auto& player : players.all) {
                (void)player->database.GetReference("users/" + player->auth.UserId() + "/profile/cm")
                    .RemoveValueAsync();
                (void)player->database
                    .GetReference("requests/" + std::string(BOARD) + "/" + player->auth.UserId())
                    .RemoveValueAsync();
            }
            players.Run([&] { return players.queue.Pending() == 0; });
        }
    }
    const std::int64_t after = players.Coins();
    state.counters["searches"] = searches;
    state.counters["coins_before"] = static_cast<double>(before);
    state.counters["coins_after_plus_stakes"] = static_cast<double>(after + staked);
    state.counters["stakes_in_matches"] = static_cast<double>(staked);
    state.SetLabel("coins before " + std::to_string(before) + ", after " + std::to_string(after)
        + " + staked " + std::to_string(staked));
    // Stakes in matches have left the balances, so they are added back: if 6,000 of 20,000,000
    // coins are staked, the balances must come to 19,994,000. A difference either way marks the
    // run as failed.
    if (after + staked != before) {
        state.SkipWithError("coins were lost or made");
    }
}
BENCHMARK(BM_SearchesWithRandomCancellationsKeepEveryCoin)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
