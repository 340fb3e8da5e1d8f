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

    // Current server time minus the join time (saturating). Needs the server clock.
    static std::chrono::milliseconds GetTotalTimePassedJoinDate(const DatabaseEntities::Profile& profile);
    // Whether match-making must set up a bot match instead of searching: the day
    // since joining has a quota and fewer bot matches were set up on it. The
    // statistics are not used. Needs the server clock.
    static bool ForceBot(const DatabaseEntities::Profile& profile, const DatabaseEntities::Stat* stat);
    // Counts one more bot match (forced or substituted) on the current day since
    // joining and writes the store to storage.
    static void MarkAsForceBotPlayed(const DatabaseEntities::Profile& profile);
    // The day since joining on the server clock; none while the join lies a day
    // or more ahead.
    static std::optional<std::int64_t> CurrentDay(const DatabaseEntities::Profile& profile);

    // Whole days (truncated toward zero) from the join time to the server time,
    // so a join time less than 24 hours ahead is day 0; none when it lies a day
    // or more ahead (a negative day has no quota: nothing is forced then).
    static std::optional<std::int64_t> DaySinceJoining(std::int64_t joinTimeStamp, std::int64_t serverNow);
    // Whether a player on that day, with that many bot matches already played on
    // it, is given a bot match.
    static bool IsForcedOn(std::optional<std::int64_t> day, std::int32_t playedCount);
    // "mega-<day>-count": bot matches set up on that day since joining.
    static std::string CountKey(std::int64_t day);
};
