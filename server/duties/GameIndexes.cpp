// The list.
#include "server/duties/GameIndexes.h"

#include "server/duties/GameKeys.h"

namespace server {

// Names an instance, a node and the child key to order by for each index; the wildcard gives every
// player's friends node its own ordering.
std::vector<IndexSpec> GameIndexes::All()
{
    using namespace GameKeys;
    const std::string friendsOfOne = std::string(FRIENDS) + "/*";
    return {
        { DEFAULT, USERS, Join(PROFILE, XP) },
        { DEFAULT, LEADERBOARD, WEEKLY_POINTS },
        { DEFAULT, PUBLIC, PUBLIC_ID },
        { DEFAULT, friendsOfOne, "s" },
        { DEFAULT, friendsOfOne, "r" },
    };
}

} // namespace server
