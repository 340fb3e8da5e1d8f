// The first-days policy: in a new player's first eight days a fixed number of
// matches a day are played against the computer, whatever the search finds.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace DatabaseEntities {
class Profile;
class Stat;
} // namespace DatabaseEntities

class FTUE {
public:
    static constexpr std::int64_t DAY_MS = 24LL * 60 * 60 * 1000;

    // Day since joining -> bot matches forced on that day.
    static const std::map<std::int64_t, std::int32_t> dayBotForces;

    // Whole days from the join time to the server time; none while the join time
    // lies in the future (a clock or record fault: nothing is forced then).
    static std::optional<std::int64_t> DaySinceJoining(std::int64_t joinTimeStamp, std::int64_t serverNow);
    // Whether a player on that day, with that many bot matches already played on
    // it, is given a bot match.
    static bool IsForcedOn(std::optional<std::int64_t> day, std::int32_t playedCount);
    // "mega-<day>-count": bot matches set up on that day since joining.
    static std::string CountKey(std::int64_t day);
};
