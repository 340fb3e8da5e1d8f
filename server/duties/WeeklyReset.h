// The weekly leaderboard starts again every Monday at 00:00 of the server's
// clock (UTC): "w" and "c" of every leaderboard record go to 0, the names and
// avatars stay. Before that the week's best get their cups in the statistics.
// The last reset's week is stored, so each week resets once, also when the
// server was down at the turn of the week.
#pragma once

#include <cstdint>

#include "server/Clock.h"

namespace server {

class DatabaseService;

class WeeklyReset {
public:
    static constexpr std::int64_t WEEK_MS = 7LL * 24 * 3600 * 1000;
    // The week's top players and their cups: first "c1", second "c2", third "c3", up to tenth "c4".
    static constexpr int CUP_PLACES = 10;

    WeeklyReset(DatabaseService& database, const Clock& clock);

    // Resets once the week of the last reset is over.
    void CheckDue();

    // The start (Monday 00:00 UTC) of the week that holds ms.
    static std::int64_t WeekStart(std::int64_t ms);

private:
    DatabaseService& database;
    const Clock& clock;
};

} // namespace server
