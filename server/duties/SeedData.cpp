// Fifteen boards from 50 to 650,000 coins: the first two open to everyone, the
// others from a level and activated with gems (a board above level 0 with no
// gem price could never be played); bots allowed on every board.
#include "server/duties/SeedData.h"

#include <vector>

#include "platform/realtime/NodeJson.h"
#include "server/database/DatabaseService.h"
#include "server/duties/GameKeys.h"

namespace server {
namespace {

using nlohmann::json;

struct BoardSeed {
    const char* id;
    const char* name;
    int price;
    int level;
    int gems;
    int botLevel; // 0: any of the three, drawn per match
    bool fast;
};

constexpr int DOUBLINGS = 6;
constexpr int ACTION_SECONDS = 20;
constexpr int BANK_SECONDS = 60;
constexpr int FAST_ACTION_SECONDS = 10;
constexpr int FAST_BANK_SECONDS = 30;

const std::vector<BoardSeed>& BoardSeeds()
{
    static const std::vector<BoardSeed> seeds{
        { "b-01", "Cairo", 50, 0, 0, 1, false },
        { "b-02", "Athens", 200, 0, 0, 1, false },
        { "b-03", "Istanbul", 500, 3, 5, 2, false },
        { "b-04", "Baghdad", 1000, 5, 10, 2, false },
        { "b-05", "Tehran", 2000, 8, 15, 2, false },
        { "b-06", "Damascus", 2500, 10, 20, 0, true },
        { "b-07", "Venice", 5000, 13, 25, 0, false },
        { "b-08", "Marrakesh", 10000, 16, 30, 0, false },
        { "b-09", "Samarkand", 25000, 21, 40, 0, false },
        { "b-10", "Isfahan", 30000, 26, 50, 0, false },
        { "b-11", "Alexandria", 50000, 31, 60, 3, false },
        { "b-12", "Babylon", 100000, 41, 80, 3, false },
        { "b-13", "Persepolis", 200000, 51, 100, 3, false },
        { "b-14", "Carthage", 350000, 61, 120, 3, false },
        { "b-15", "Byzantium", 650000, 71, 150, 3, false },
    };
    return seeds;
}

std::string JoinBoards(const std::function<std::string(const BoardSeed&)>& entry)
{
    std::string text;
    for (const auto& seed : BoardSeeds()) {
        text += (text.empty() ? "" : ";") + std::string(seed.id) + ":" + entry(seed);
    }
    return text;
}

} // namespace

json SeedData::Boards()
{
    json boards = json::object();
    for (const auto& seed : BoardSeeds()) {
        boards[seed.id] = { { "at", seed.fast ? FAST_ACTION_SECONDS : ACTION_SECONDS }, { "n", seed.name },
            { "d", DOUBLINGS }, { "g", seed.gems }, { "gt", seed.fast ? FAST_BANK_SECONDS : BANK_SECONDS },
            { "l", seed.level }, { "p", seed.price }, { "s", seed.fast ? 1 : 0 } };
    }
    return boards;
}

json SeedData::Dices()
{
    // Price, sale status (0 hides it from who does not own it) and plays (0: unlimited).
    return { { GameKeys::DEFAULT_DICE, { { "p", "0c" }, { "s", 1 }, { "t", 0 } } },
        { "d-02", { { "p", "500c" }, { "s", 1 }, { "t", 10 } } },
        { "d-03", { { "p", "1500c" }, { "s", 1 }, { "t", 25 } } },
        { "d-04", { { "p", "20g" }, { "s", 1 }, { "t", 0 } } },
        { "d-05", { { "p", "50g" }, { "s", 1 }, { "t", 0 } } },
        { "d-06", { { "p", "5000c" }, { "s", 0 }, { "t", 50 } } } };
}

std::string SeedData::BoardVersions(const json& boards)
{
    std::string text;
    for (const auto& [id, board] : boards.items()) {
        text += (text.empty() ? "" : ";") + id + ":1";
    }
    return text;
}

json SeedData::Settings()
{
    return {
        { "v", "3.9" }, // the app's version: a greater one forces an update
        { "adsC", 100 }, // coins per rewarded ad
        { "rake", 10 }, // commission in percent
        { "adsLim", 5 }, { "adsLim2", 5 }, { "adsXp", 500 }, // XP before rewarded ads are offered
        { "fPlvl", 3 }, // the level from which duels are allowed
        { "rate_xp", 5000 }, { "rate_force", 0 }, { "bup", BoardVersions(Boards()) },
        { "r", JoinBoards([](const BoardSeed&) { return std::string("1"); }) },
        { "rl", JoinBoards([](const BoardSeed& seed) { return std::to_string(seed.botLevel); }) },
        { "fb", "none|none" }, // no social network: pictures fall back to the avatars
    };
}

void SeedData::Apply(DatabaseService& database)
{
    std::vector<std::pair<std::string, realtime::NodePtr>> missing;
    const auto addMissing = [&](const std::string& parent, const json& children) {
        for (const auto& [key, value] : children.items()) {
            const std::string path = GameKeys::Join(parent, key);
            if (!database.Read(GameKeys::DEFAULT, path)) {
                missing.emplace_back(path, realtime::NodeJson::FromJson(value));
            }
        }
    };
    addMissing(GameKeys::BOARDS, Boards());
    addMissing(GameKeys::DICES, Dices());
    addMissing(GameKeys::SETTINGS, Settings());
    addMissing(GameKeys::STATS, { { "totalUsers", 0 } });
    if (!missing.empty()) {
        database.Update(GameKeys::DEFAULT, "", missing);
    }
}

void SeedData::KeepBundleUrl(DatabaseService& database, const std::string& url)
{
    const std::string written = GameKeys::SERVER_BUNDLE_URL;
    const auto last = database.Read(GameKeys::DEFAULT, written);
    std::vector<std::pair<std::string, realtime::NodePtr>> changes;
    for (const char* key : BUNDLE_URL_KEYS) {
        const std::string path = GameKeys::Join(GameKeys::SETTINGS, key);
        const auto current = database.Read(GameKeys::DEFAULT, path);
        if (!current || realtime::Node::Equal(current, last)) {
            changes.emplace_back(path, realtime::Node::Text(url));
        }
    }
    if (!changes.empty()) {
        changes.emplace_back(written, realtime::Node::Text(url));
        database.Update(GameKeys::DEFAULT, "", changes);
    }
}

} // namespace server
