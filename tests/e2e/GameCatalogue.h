// The boards and settings a server of the game holds, seeded for tests that run the real client.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/realtime/NodeJson.h"
#include "server/Server.h"
#include "server/database/DatabaseService.h"

namespace e2e {

// One board of the catalogue: 15 s to act, a 60 s bank, six doublings.
inline nlohmann::json CatalogueBoard(const std::string& name, int price, int level)
{
    return { { "at", 15 }, { "n", name }, { "d", 6 }, { "g", level > 0 ? 5 : 0 }, { "gt", 60 }, { "l", level },
        { "p", price }, { "s", 1 } };
}

inline void SeedGameCatalogue(server::Server& server)
{
    const auto set = [&](const std::string& path, const nlohmann::json& value) {
        server.Database()->Set("default", path, realtime::NodeJson::FromJson(value)).get();
    };
    set("boards",
        {
            { "b-01", CatalogueBoard("Beginner", 100, 0) },
            { "b-02", CatalogueBoard("Amateur", 500, 0) },
            { "b-03", CatalogueBoard("Pro", 2000, 5) },
        });
    set("settings",
        {
            { "bup", "b-01:1;b-02:1;b-03:1" },
            { "rate_xp", 500 },
            { "r", "b-01:1;b-02:0" },
            { "rl", "b-05:3" },
            { "rate_force", 0 },
        });
}

} // namespace e2e
