// Speed of the database: local set with listener delivery, durable
// acknowledged writes with group commit, and fan-out of one write to many
// value listeners. Each benchmark also reports a deterministic count of its work.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/Database.h"
#include "platform/backend/DatabaseClient.h"
#include "platform/backend/InProcessTransport.h"
#include "platform/realtime/Node.h"
#include "server/database/DatabaseService.h"
#include "server/store/SqliteStore.h"

namespace {

using backend::InProcessTransport;

// Each call builds its own transport, so two clients act as separate devices of the same database
// while sharing one service and one queue.
std::shared_ptr<backend::DatabaseClient> Client(
    server::DatabaseService& service, engine::MainThreadQueue& queue, const std::string& user)
{
    return backend::DatabaseClient::Create("default", queue,
        std::make_unique<InProcessTransport>(
            service, "default", user, InProcessTransport::Encoding::Objects));
}

// Runs queued work on the calling thread until done holds. The listeners below count in plain,
// unguarded integers, which relies on their calls running inside Drain on this same thread. The
// condition is tested before each drain, so one that already holds runs nothing. There is no time
// limit: done must be something the queued work will make true.
void DrainUntil(engine::MainThreadQueue& queue, const std::function<bool()>& done)
{
    while (!done()) {
        if (queue.Drain() == 0) {
            // Nothing was queued, so the core is offered to whichever thread is still producing
            // the work.
            std::this_thread::yield();
        }
    }
}

// The process id in the directory name keeps benchmark processes running at the same time apart.
// Within one process the same name gives the same path again, so what an earlier run left is
// deleted first.
std::string TempFile(const std::string& name)
{
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("bg-bench-{}", ::getpid());
    std::filesystem::create_directories(dir);
    const auto file = dir / name;
    // SQLite keeps its write-ahead log and shared memory beside the database under these suffixes.
    // A log left behind could be taken as part of the new database, so all three go together.
    // Removing a file that does not exist is not an error.
    for (const char* suffix : { "", "-wal", "-shm" }) {
        std::filesystem::remove(file.string() + suffix);
    }
    return file.string();
}

// A set by one device reaching a value listener, on the writing device (at
// once, from the local view) or on another device (through the service), and
// the set acknowledged.
void SetWithListenerDelivery(benchmark::State& state, bool otherDevice)
{
    // Queue and service are declared before the clients, so they are destroyed after the clients'
    // handles.
    engine::MainThreadQueue queue;
    server::DatabaseService service(std::make_unique<server::SqliteStore>(":memory:"));
    auto writer = Client(service, queue, "writer");
    auto reader = otherDevice ? Client(service, queue, "reader") : writer;
    // Stands for no value. The sets count up from 1, so it can never be mistaken for one of them.
    std::int64_t seen = -1;
    std::int64_t calls = 0;
    backend::Database(reader).GetReference("bench/v").OnValueChanged(
        [&](const backend::DatabaseEvent& event) {
            ++calls;
            seen = event.snapshot.Exists() ? event.snapshot.GetValue().AsInteger() : -1;
        });
    // The listener's first call reports the state before any set. Waiting for it here keeps it out
    // of the timed loop and lets the counter below subtract exactly one call.
    DrainUntil(queue, [&] { return calls > 0; });
    const auto ref = backend::Database(writer).GetReference("bench/v");
    std::int64_t i = 0;
    for (auto _ : state) {
        const auto task = ref.SetValueAsync(++i);
        // The two events may come in either order. Waiting for both keeps one set's
        // acknowledgement from running into the time of the next.
        DrainUntil(queue, [&] { return seen == i && task.IsCompleted(); });
    }
    state.SetItemsProcessed(state.iterations());
    // The call made on registration is not counted: 501 calls after 500 sets give 1.0, while a
    // second call for each set would show as 2.0.
    state.counters["listener_calls_per_set"] = static_cast<double>(calls - 1) / static_cast<double>(i);
}

void BM_SetWithOwnListener(benchmark::State& state)
{
    SetWithListenerDelivery(state, false);
}
void BM_SetWithOtherDeviceListener(benchmark::State& state)
{
    SetWithListenerDelivery(state, true);
}
BENCHMARK(BM_SetWithOwnListener);
BENCHMARK(BM_SetWithOtherDeviceListener);

// Acknowledged durable writes by N writers at once, each waiting for its
// acknowledgement before its next write. Second argument: 1 syncs every commit
// to disk (survives a machine crash), 0 survives a crash of the process only.
void BM_DurableWrites(benchmark::State& state)
{
    const int writers = static_cast<int>(state.range(0));
    const auto durability = state.range(1) == 1 ? server::Durability::Full : server::Durability::ProcessCrash;
    constexpr int WRITES_PER_WRITER = 100;
    server::DatabaseService service(
        std::make_unique<server::SqliteStore>(TempFile("durable.db"), durability));
    // One writer's session and the id of its latest acknowledged write. The mutex guards lastId
    // between the reply callback and the waiting thread. The session is the last member, so it is
    // destroyed before the mutex and condition its callback uses.
    struct Writer {
        std::mutex mutex;
        std::condition_variable acknowledged;
        std::int64_t lastId = 0;
        std::unique_ptr<realtime::DatabaseHost::Session> session;
    };
    std::vector<std::unique_ptr<Writer>> pool;
    for (int w = 0; w < writers; ++w) {
        auto writer = std::make_unique<Writer>();
        // The callback keeps this pointer. It stays valid as the pool grows, because the vector
        // moves only the owning pointers and not the writers themselves.
        auto* raw = writer.get();
        writer->session = service.OpenSession("default", fmt::format("w{}", w), [raw](nlohmann::json reply) {
            const std::lock_guard lock(raw->mutex);
            raw->lastId = reply["id"].get<std::int64_t>();
            raw->acknowledged.notify_one();
        });
        pool.push_back(std::move(writer));
    }
    std::int64_t total = 0;
    for (auto _ : state) {
        // Threads are started and joined in each iteration, so their cost is part of the measured
        // time, spread over 100 writes per writer.
        std::vector<std::thread> threads;
        for (int w = 0; w < writers; ++w) {
            threads.emplace_back([&, w] {
                Writer& writer = *pool[w];
                for (int i = 0; i < WRITES_PER_WRITER; ++i) {
                    // Read without the lock: the writer has no request outstanding here, so no
                    // reply can be changing lastId. Ids run on across iterations, from 1 to 100 in
                    // the first and from 101 in the second.
                    const std::int64_t id = writer.lastId + 1;
                    // The mutex is not held during this call, so a reply delivered before it
                    // returns can still take the lock. The wait then finds its condition already
                    // true and does not block, so no wake-up is lost.
                    writer.session->Receive(nlohmann::json{ { "id", id }, { "op", "set" },
                        { "path", fmt::format("w{}/{}", w, i) },
                        { "value", { { "n", i }, { "t", "text" } } } });
                    std::unique_lock lock(writer.mutex);
                    writer.acknowledged.wait(lock, [&] { return writer.lastId == id; });
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        total += static_cast<std::int64_t>(writers) * WRITES_PER_WRITER;
    }
    state.SetItemsProcessed(total);
    state.counters["writes_per_iteration"] = writers * WRITES_PER_WRITER;
    // Closes the sessions while the service that opened them still exists.
    pool.clear();
}
// Four runs: 1 and 32 writers, each with and without syncing. Wall time is used because the
// measuring thread mostly sits in join, so its own CPU time would leave out the writes.
BENCHMARK(BM_DurableWrites)
    ->ArgsProduct({ { 1, 32 }, { 1, 0 } })
    ->ArgNames({ "writers", "synced" })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One write delivered to 10,000 value listeners on other devices (one each);
// the time per iteration is from the write to the last listener call.
void BM_FanOutToTenThousandDevices(benchmark::State& state)
{
    constexpr int DEVICES = 10000;
    engine::MainThreadQueue queue;
    server::DatabaseService service(std::make_unique<server::SqliteStore>(":memory:"));
    std::vector<std::shared_ptr<backend::DatabaseClient>> devices;
    std::int64_t calls = 0;
    std::int64_t current = 0;
    std::int64_t reached = 0;
    for (int d = 0; d < DEVICES; ++d) {
        devices.push_back(Client(service, queue, fmt::format("d{}", d)));
        backend::Database(devices.back())
            .GetReference("hot/v")
            .OnValueChanged([&](const backend::DatabaseEvent& event) {
                ++calls;
                // Only the value of the write in progress counts, so a call carrying an older
                // value cannot end an iteration early.
                if (event.snapshot.Exists() && event.snapshot.GetValue().AsInteger() == current) {
                    ++reached;
                }
            });
    }
    // Every listener has had its first call before timing starts, so the first write does not also
    // pay for the registrations.
    DrainUntil(queue, [&] { return calls == DEVICES; });
    auto writer = Client(service, queue, "writer");
    const auto ref = backend::Database(writer).GetReference("hot/v");
    for (auto _ : state) {
        // Reset before the write, while no listener can yet have seen the next value.
        reached = 0;
        // The task is dropped because the iteration ends with the last listener call, not with the
        // acknowledgement.
        ref.SetValueAsync(++current);
        DrainUntil(queue, [&] { return reached == DEVICES; });
    }
    // A constant is exact here: the loop cannot leave an iteration until this many listeners were
    // reached.
    state.counters["listeners_reached_per_write"] = static_cast<double>(DEVICES);
    state.SetItemsProcessed(state.iterations() * DEVICES);
}
BENCHMARK(BM_FanOutToTenThousandDevices)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same write to 10,000 value listeners of one device (one listen shared).
void BM_FanOutToTenThousandListenersOfOneDevice(benchmark::State& state)
{
    constexpr int LISTENERS = 10000;
    engine::MainThreadQueue queue;
    server::DatabaseService service(std::make_unique<server::SqliteStore>(":memory:"));
    auto device = Client(service, queue, "device");
    auto writer = Client(service, queue, "writer");
    std::int64_t calls = 0;
    for (int l = 0; l < LISTENERS; ++l) {
        backend::Database(device).GetReference("hot/v").OnValueChanged(
            [&](const backend::DatabaseEvent&) { ++calls; });
    }
    DrainUntil(queue, [&] { return calls == LISTENERS; });
    const auto ref = backend::Database(writer).GetReference("hot/v");
    std::int64_t i = 0;
    for (auto _ : state) {
        // These listeners ignore the value, so progress is measured by the running total. After
        // registration it is 10,000, so the first write waits for 20,000 and the second for
        // 30,000. The test is for equality, which relies on one call per listener for each write.
        const std::int64_t target = calls + LISTENERS;
        ref.SetValueAsync(++i);
        DrainUntil(queue, [&] { return calls == target; });
    }
    state.counters["listeners_reached_per_write"] = static_cast<double>(LISTENERS);
    state.SetItemsProcessed(state.iterations() * LISTENERS);
}
BENCHMARK(BM_FanOutToTenThousandListenersOfOneDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
