// The game's access rules on their own: the check of one write (against the
// open rules, which cost only the lookup both do) and the filter of one read of
// another player's record, on a tree of many players. The fingerprints: the
// share of checks that allowed, and the profile keys another player sees.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/realtime/NodeJson.h"
#include "platform/realtime/Tree.h"
#include "server/SystemClock.h"
#include "server/duties/GameAccessRules.h"
#include "server/duties/UserRecord.h"

namespace {

constexpr int PLAYERS = 1000;

realtime::Tree Players()
{
    realtime::Tree tree;
    for (int i = 0; i < PLAYERS; ++i) {
        tree.Set(realtime::Path::Parse("users/u" + std::to_string(i)),
            server::UserRecord::Record(std::to_string(10000 + i) + "1709553600", 1709553600000));
    }
    return tree;
}

void BM_RulesCheckOfAProfileWrite(benchmark::State& state)
{
    const auto tree = Players();
    const server::SystemClock clock;
    const server::GameAccessRules game{ clock };
    const auto open = server::AccessRules::AllowAll();
    const server::AccessRules& rules
        = state.range(0) == 1 ? static_cast<const server::AccessRules&>(game) : *open;
    const std::string instance = "default";
    const std::string user = "u500";
    const auto path = realtime::Path::Parse("users/u500/profile/bC");
    const auto value = realtime::Node::Integer(1234);
    std::int64_t allowed = 0;
    for (auto _ : state) {
        allowed += rules.CanWrite(server::WriteAccess{ instance, user, path, tree.Get(path), value, tree })
            ? 1
            : 0;
    }
    state.counters["allowed_share"] = static_cast<double>(allowed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RulesCheckOfAProfileWrite)->ArgName("gameRules")->Arg(0)->Arg(1);

void BM_RulesFilterOfAnotherPlayersRecord(benchmark::State& state)
{
    const auto tree = Players();
    const server::SystemClock clock;
    const server::GameAccessRules rules{ clock };
    const auto path = realtime::Path::Parse("users/u500");
    const auto record = tree.Get(path);
    std::size_t keys = 0;
    for (auto _ : state) {
        const auto seen = rules.FilterRead("default", "u7", path, record);
        keys = seen->Child("profile")->ChildCount();
        benchmark::DoNotOptimize(seen);
    }
    state.counters["profile_keys_seen"] = static_cast<double>(keys);
}
BENCHMARK(BM_RulesFilterOfAnotherPlayersRecord);

} // namespace
