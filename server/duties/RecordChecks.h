// What a client may store in the records it writes itself: each key of its
// profile, statistics, public mirror and ranking records and its owned dice
// and friend links, with the kind and range the readers expect. Coins, gems and
// XP are the client's to change (bot matches, rewards); only their kinds and
// ranges are checked.
#pragma once

#include <string_view>

#include "platform/realtime/Node.h"

namespace server {

class RecordChecks {
public:
    // storedProfile: the user's profile as stored now (null when absent).
    static bool ProfileKey(
        std::string_view key, const realtime::NodePtr& value, const realtime::NodePtr& storedProfile);
    // Null removes, which only the ad-session keys allow.
    static bool StatKey(std::string_view key, const realtime::NodePtr& value);
    static bool Stat(const realtime::NodePtr& value);
    static bool PublicKey(
        std::string_view key, const realtime::NodePtr& value, const realtime::NodePtr& storedProfile);
    static bool Public(const realtime::NodePtr& value, const realtime::NodePtr& storedProfile);
    // leaderboard/<userId> and league/<userId>.
    static bool RankingKey(std::string_view key, const realtime::NodePtr& value);
    static bool Ranking(const realtime::NodePtr& value);
    // users/<userId>/dices/<diceId>: {"t": plays left, -1 to unlimited}.
    static bool OwnedDice(const realtime::NodePtr& value);
    static bool OwnedDiceKey(std::string_view key, const realtime::NodePtr& value);
    // friends/<a>/<b>: {"s": 1 to 3, "r": "s" or "r"}.
    static bool FriendLink(const realtime::NodePtr& value);
    static bool FriendLinkKey(std::string_view key, const realtime::NodePtr& value);

    // A map (not null) whose every child passes check(key, child).
    template <class Check> static bool EachChild(const realtime::NodePtr& map, const Check& check)
    {
        if (!map || !map->IsMap()) {
            return false;
        }
        for (const auto& [key, child] : map->Children()) {
            if (!check(key, child)) {
                return false;
            }
        }
        return true;
    }
};

} // namespace server
