// The hand-over of a turn between two devices of a live match, over loopback
// against the server in a child process under the game's rules. Each device is
// the client as the game runs it, without the gameplay scene: its own sign-in
// and database sockets, its match found by the server's pairing duty, and the
// game's live exchange (GameActionsCollector) for it; both devices share one
// engine. A turn: the player's entries (a roll and a move) go out, then Done;
// the figure is the real time from Done to the next roll shown (TURN_CHANGED)
// on both devices: the confirmation roll/c, the server's next roll and both
// listeners, each device's frame that applies it.
//
// The engine's clock is simulated and moves on at once while nothing is
// awaited from the network, so the fixed wait between Done and the
// confirmation (0.6 s of game time) costs only its frames; delay_ms reports
// that share. A display's wait for its next frame is not in the figure.
//
// The second benchmark times the same hand-over while many other matches play
// at once on the server (bare sockets writing two entries and roll/c on each
// roll that names them, after thinkMs), and reports the server process's
// processor time over wall time (1.0 is one core busy) and the other matches'
// own hand-over (confirmation sent to the roll heard by both sockets).
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/server/BenchLiveMatches.h"
#include "core/EventSubscription.h"
#include "core/Events.h"
#include "core/RoutineStartHandler.h"
#include "match/GameActionsCollector.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "platform/backend/HostedBackend.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/engine/Time.h"
#include "tests/e2e/DeviceTransport.h"

namespace {

using benchserver::Clock;
using benchserver::NowMs;
using benchserver::Percentile;

constexpr int TURNS = 1000 / benchserver::SCALE_DOWN;
constexpr int LOAD_MATCHES = 500 / benchserver::SCALE_DOWN;
constexpr double FRAME_SECONDS = 0.05;
// How long a frame waits for an answer the rig awaits before game time moves on.
constexpr auto SETTLE = std::chrono::milliseconds(1);
constexpr auto DEADLINE = std::chrono::seconds(120);

double GameNow()
{
    return engine::Time::RealtimeSinceStartup();
}

// One device's client stack on the shared engine, and its side of the match.
struct Device {
    Device(engine::MainThreadQueue& queue, std::uint16_t port)
        : backend({ "ws://127.0.0.1:" + std::to_string(port) }, queue, Watched(transports))
    {
    }

    static backend::HostedBackend::Options Watched(std::vector<e2e::DeviceTransport*>& into)
    {
        backend::HostedBackend::Options options;
        options.wrapTransport
            = [&into](const std::string&, std::unique_ptr<backend::DatabaseTransport> socket)
            -> std::unique_ptr<backend::DatabaseTransport> {
            auto watched = std::make_unique<e2e::DeviceTransport>(std::move(socket));
            into.push_back(watched.get());
            return watched;
        };
        return options;
    }

    bool Busy() const
    {
        for (const auto* transport : transports) {
            if (transport->Busy()) {
                return true;
            }
        }
        return false;
    }

    // Puts this device's account and match where the exchange reads them.
    void Current()
    {
        GameMatchHooks::userId = [this] { return uid; };
        GameMatchHooks::currentMatch = [this] { return match; };
        GameMatchHooks::currentMatchesDatabase = [this] { return backend.Databases().GetInstance("random-matches"); };
    }

    std::vector<e2e::DeviceTransport*> transports;
    backend::HostedBackend backend;
    std::string uid;
    std::string matchId;
    std::shared_ptr<GameMatch> match;
    GameActionsCollector* collector = nullptr;
    backend::ListenerHandle matchIdListener;
    int shown = 0;
    double shownAt = 0.0;
};

class HandOverRig {
public:
    explicit HandOverRig(std::uint16_t port)
        : driver(engine::TestDriverOptions().FrameDelta(FRAME_SECONDS))
    {
        engine::Log::SetConsoleEnabled(false);
        driver.Scenes().Register("Bench", 0, [](engine::Scene&) {
            engine::SceneObject::Create("Routines").AddComponent<RoutineStartHandler>();
        });
        driver.Scenes().Load("Bench");
        driver.RunFrames(1);
        auto& queue = driver.GetEngine().GetMainQueue();
        devices[0] = std::make_unique<Device>(queue, port);
        devices[1] = std::make_unique<Device>(queue, port);
        for (auto& device : devices) {
            SignInAndSearch(*device);
        }
        Pump([&] { return !devices[0]->matchId.empty() && !devices[1]->matchId.empty(); });
        if (devices[0]->matchId != devices[1]->matchId) {
            throw std::runtime_error("the two devices were paired with others");
        }
        for (auto& device : devices) {
            Join(*device);
        }
        shownWatch.Subscribe(Events::localEventHandlers,
            EventHandler(this, &TAG, [this](EventSender sender, int id, const std::any&) {
                for (auto& device : devices) {
                    if (id == Events::TURN_CHANGED && sender.Is(device->collector)) {
                        ++device->shown;
                        device->shownAt = NowMs();
                    }
                }
            }));
    }

    ~HandOverRig()
    {
        shownWatch.Unsubscribe();
        GameMatchHooks::Reset();
    }

    struct Turns {
        std::vector<double> handOvers;
        std::vector<double> delays;
    };

    Turns Play(int turns)
    {
        Turns played;
        for (int turn = 0; turn < turns; ++turn) {
            Device& mover = devices[0]->match->isMyTurn ? *devices[0] : *devices[1];
            // The turn's moves went out while it was played, before Done.
            mover.collector->Queue(MatchEventCode::ROLL);
            mover.collector->Queue(MatchEventCode::MOVE, { { "1", "h#13" }, { "2", "h#8" } });
            Pump([&] { return mover.collector->QueuedCount() == 0; });

            const int before[] = { devices[0]->shown, devices[1]->shown };
            const double done = NowMs();
            double confirmDue = GameNow() + GameActionsCollector::CONFIRM_DELAY_SECONDS;
            mover.collector->handleEvent(nullptr, Events::DONE_CLICKED, std::any());
            double confirmed = 0.0;
            rollDueAfter = confirmDue;
            Pump([&] {
                if (confirmed == 0.0 && GameNow() >= confirmDue) {
                    confirmed = NowMs();
                }
                return devices[0]->shown > before[0] && devices[1]->shown > before[1];
            });
            rollDueAfter.reset();
            played.handOvers.push_back(std::max(devices[0]->shownAt, devices[1]->shownAt) - done);
            played.delays.push_back(confirmed - done);
        }
        return played;
    }

private:
    static inline const char TAG = 0;

    void SignInAndSearch(Device& device)
    {
        bool signedIn = false;
        device.backend.Auth().SignInAnonymously([&](const auto& result) {
            if (!result.Ok()) {
                throw std::runtime_error("the sign-in failed");
            }
            device.uid = (*result.value)->uid;
            signedIn = true;
        });
        Pump([&] { return signedIn; });
        auto database = device.backend.Databases().GetDefault();
        device.matchIdListener = database.GetReference("users/" + device.uid + "/profile/cm")
                                     .OnValueChanged([&device](const backend::DatabaseEvent& event) {
                                         if (!event.error && event.snapshot.Exists()
                                             && event.snapshot.Kind() == backend::ValueKind::Text) {
                                             device.matchId = event.snapshot.GetValue().AsText();
                                         }
                                     });
        database.GetReference("requests/b-01/" + device.uid).SetValueAsync(true);
    }

    // Reads the match record as match-making does and starts the exchange on it.
    void Join(Device& device)
    {
        const auto read = device.backend.Databases()
                              .GetInstance("random-matches")
                              .GetReference("matches/" + device.matchId)
                              .GetValueAsync();
        Pump([&] { return read.IsCompleted(); });
        device.Current();
        device.match = std::make_shared<GameMatch>(device.matchId, read.Result());
        device.match->turnDecided = true;
        device.match->isMyTurn = device.match->dice.turn == (device.match->isHost ? "h" : "g");
        device.collector
            = &engine::SceneObject::Create("GameActionsCollector-" + device.uid).AddComponent<GameActionsCollector>();
        // Its start attaches the listeners to this device's match.
        driver.RunFrames(1);
        device.matchIdListener.Remove();
    }

    bool Awaiting() const
    {
        return devices[0]->Busy() || devices[1]->Busy() || (rollDueAfter && GameNow() >= *rollDueAfter);
    }

    // Frames until done holds. Game time moves on at once unless an answer is awaited: a request
    // unanswered, or the roll after the confirmation; then a frame first waits a moment for it.
    void Pump(const std::function<bool()>& done)
    {
        auto& queue = driver.GetEngine().GetMainQueue();
        const auto deadline = Clock::now() + DEADLINE;
        while (!done()) {
            if (Clock::now() > deadline) {
                throw std::runtime_error("the hand-over rig timed out");
            }
            if (queue.Pending() == 0 && Awaiting()) {
                const auto settle = Clock::now() + SETTLE;
                while (queue.Pending() == 0 && Clock::now() < settle) {
                    std::this_thread::yield();
                }
            }
            driver.RunFrames(1);
        }
    }

    engine::TestDriver driver;
    std::unique_ptr<Device> devices[2];
    std::optional<double> rollDueAfter;
    EventSubscription shownWatch;
};

void Report(benchmark::State& state, const HandOverRig::Turns& turns)
{
    state.counters["turns"] = static_cast<double>(turns.handOvers.size());
    state.counters["p50_ms"] = Percentile(turns.handOvers, 0.50);
    state.counters["p99_ms"] = Percentile(turns.handOvers, 0.99);
    state.counters["max_ms"] = Percentile(turns.handOvers, 1.0);
    state.counters["delay_ms"] = Percentile(turns.delays, 0.50);
}

void BM_TurnHandOver(benchmark::State& state)
{
    benchserver::BenchServerProcess server(server::ServerOptions::Rules::Game);
    HandOverRig rig(server.Port());
    HandOverRig::Turns turns;
    for (auto _ : state) {
        turns = rig.Play(TURNS);
    }
    Report(state, turns);
}
BENCHMARK(BM_TurnHandOver)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TurnHandOverWithManyMatches(benchmark::State& state)
{
    benchserver::BenchServerProcess server(server::ServerOptions::Rules::Game);
    benchserver::Searchers searchers(server, 2 * LOAD_MATCHES);
    searchers.SearchAll();
    benchserver::LivePlayers load(server, searchers,
        { .turnsPerMatch = 0, .entriesPerTurn = 2, .think = std::chrono::milliseconds(state.range(0)) });
    HandOverRig rig(server.Port());
    load.Start();
    HandOverRig::Turns turns;
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const double cpuBefore = server.CpuSeconds();
        const auto start = Clock::now();
        turns = rig.Play(TURNS);
        wall = std::chrono::duration<double>(Clock::now() - start).count();
        cpu = server.CpuSeconds() - cpuBefore;
    }
    load.Stop();
    Report(state, turns);
    const auto others = load.HandOvers();
    state.counters["matches"] = LOAD_MATCHES + 1;
    state.counters["load_turns"] = static_cast<double>(others.size());
    state.counters["load_p50_ms"] = Percentile(others, 0.50);
    state.counters["load_p99_ms"] = Percentile(others, 0.99);
    state.counters["server_cpu"] = wall > 0 ? cpu / wall : 0.0;
}
BENCHMARK(BM_TurnHandOverWithManyMatches)
    ->ArgName("thinkMs")
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
