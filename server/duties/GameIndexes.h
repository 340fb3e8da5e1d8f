// The ordered queries the game makes on large nodes, answered from indexes:
// the global leaderboard (users by XP), the weekly one (by win points), the
// friend search by public id, and a player's friends and friend requests.
#pragma once

#include <vector>

#include "server/database/QueryIndex.h"

namespace server {

class GameIndexes {
public:
    static std::vector<IndexSpec> All();
};

} // namespace server
