// Old matches go: a day after the server made a match, its record (events,
// settlement) and the server's note of it are removed. No match lasts that
// long, and the settlement, if any, was made long before.
#pragma once

#include <cstdint>

#include "server/Clock.h"

namespace server {

class DatabaseService;

class MatchCleanup {
public:
    static constexpr std::int64_t KEEP_MS = 24LL * 3600 * 1000;
    // Looking for old matches more often would only cost reads.
    static constexpr std::int64_t PERIOD_MS = 3600LL * 1000;

    MatchCleanup(DatabaseService& database, const Clock& clock);

    // Removes the matches past their time, at most once a period.
    void CheckDue();

private:
    DatabaseService& database;
    const Clock& clock;
    std::int64_t lastRun = 0;
};

} // namespace server
