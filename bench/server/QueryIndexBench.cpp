// The global leaderboard query (the last 100 of "users" by "profile/xp") on a
// large user node, answered from the index and by sorting every child. The
// fingerprint is the XP summed over the rows returned, the same either way.
#include <benchmark/benchmark.h>

#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/realtime/Node.h"
#include "server/database/DatabaseService.h"
#include "server/duties/GameIndexes.h"
#include "server/store/SqliteStore.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int USERS = 5000;
#else
constexpr int USERS = 100000;
#endif

void BM_LeaderboardQuery(benchmark::State& state)
{
    server::DatabaseServiceOptions options;
    if (state.range(0) == 1) {
        options.indexes = server::GameIndexes::All();
    }
    server::DatabaseService service(std::make_unique<server::SqliteStore>(":memory:"), options);
    std::vector<std::pair<std::string, realtime::NodePtr>> users;
    for (int i = 0; i < USERS; ++i) {
        // A spread of XP with ties, as real players have.
        users.emplace_back(
            "u" + std::to_string(i) + "/profile/xp", realtime::Node::Integer((i * 7919LL) % 50000));
    }
    service.Update("default", "users", users).get();

    std::promise<nlohmann::json> reply;
    auto session = service.OpenSession(
        "default", "reader", [&](nlohmann::json message) { reply.set_value(std::move(message)); });
    const nlohmann::json query{ { "orderBy", "child" }, { "child", "profile/xp" }, { "limitToLast", 100 } };
    std::int64_t id = 0;
    std::int64_t fingerprint = 0;
    for (auto _ : state) {
        reply = std::promise<nlohmann::json>();
        auto answer = reply.get_future();
        session->Receive({ { "id", ++id }, { "op", "get" }, { "path", "users" }, { "query", query } });
        const auto rows = answer.get();
        fingerprint = 0;
        for (const auto& [key, user] : rows["value"].items()) {
            fingerprint += user["profile"]["xp"].get<std::int64_t>();
        }
    }
    state.counters["users"] = USERS;
    state.counters["xp_of_rows"] = static_cast<double>(fingerprint);
}
BENCHMARK(BM_LeaderboardQuery)
    ->ArgName("indexed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace
