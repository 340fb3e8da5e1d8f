// The data a new server starts with: the settings the client reads at start-up
// and keeps live, the board and dice catalogues, and the user count. Only what
// is missing is written, so an operator's changes stay.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace server {

class DatabaseService;

class SeedData {
public:
    // The keys under settings that name the asset-bundle base address.
    static constexpr const char* BUNDLE_URL_KEYS[] = { "ab_1_v2022357", "ab_2_v2022357" };

    // Writes every seed location that is absent, in one write.
    static void Apply(DatabaseService& database);
    // Points the bundle addresses at this server, unless an operator set others.
    static void KeepBundleUrl(DatabaseService& database, const std::string& url);

    // The seed itself, keyed by location under the root.
    static nlohmann::json Boards();
    static nlohmann::json Dices();
    static nlohmann::json Settings();
    // "id:version" entries joined by ";" for the given boards.
    static std::string BoardVersions(const nlohmann::json& boards);
};

} // namespace server
