// Forced bot matches of the first days.
#include "account/FTUE.h"

#include <limits>

#include "core/AppPreferences.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/Logger.h"
#include "core/TimestampResolver.h"

// A day without an entry has no quota, so from day 8 on IsForcedOn finds nothing and returns
// false.
const std::map<std::int64_t, std::int32_t> FTUE::dayBotForces
    = { { 0, 3 }, { 1, 2 }, { 2, 3 }, { 3, 1 }, { 4, 2 }, { 5, 3 }, { 6, 1 }, { 7, 1 } };

std::optional<std::int64_t> FTUE::DaySinceJoining(std::int64_t joinTimeStamp, std::int64_t serverNow)
{
    // Either way round the difference fits 64 unsigned bits, whatever the values.
    constexpr auto DAY = static_cast<std::uint64_t>(DAY_MS);
    if (joinTimeStamp > serverNow) {
        // Whole days truncate toward zero: a join less than a day ahead (a device
        // clock a little behind the server's) is still day 0.
        const auto ahead = static_cast<std::uint64_t>(joinTimeStamp) - static_cast<std::uint64_t>(serverNow);
        return ahead < DAY ? std::optional<std::int64_t>(0) : std::nullopt;
    }
    // The subtraction is done unsigned because the signed one could overflow for extreme stamps.
    // With 90,000,000 ms passed, dividing by 86,400,000 gives day 1.
    const auto passed = static_cast<std::uint64_t>(serverNow) - static_cast<std::uint64_t>(joinTimeStamp);
    return static_cast<std::int64_t>(passed / DAY);
}

// The count is of matches already set up. On day 1 the quota is 2, so counts 0 and 1 force a bot
// match and 2 does not.
bool FTUE::IsForcedOn(std::optional<std::int64_t> day, std::int32_t playedCount)
{
    if (!day) {
        return false;
    }
    const auto quota = dayBotForces.find(*day);
    return quota != dayBotForces.end() && playedCount < quota->second;
}

// Each day has its own key, so a new day starts from 0 without a reset.
std::string FTUE::CountKey(std::int64_t day)
{
    return "mega-" + std::to_string(day) + "-count";
}

std::chrono::milliseconds FTUE::GetTotalTimePassedJoinDate(const DatabaseEntities::Profile& profile)
{
    std::int64_t passed = 0;
    if (__builtin_sub_overflow(
            TimestampResolver::GetServerCurrentTimestamp(), profile.JoinTimeStamp, &passed)) {
        // On overflow the sign of the join time tells the direction: subtracting a negative one
        // can only run past the maximum, any other only past the minimum.
        passed = profile.JoinTimeStamp < 0 ? std::numeric_limits<std::int64_t>::max()
                                           : std::numeric_limits<std::int64_t>::min();
    }
    return std::chrono::milliseconds(passed);
}

std::optional<std::int64_t> FTUE::CurrentDay(const DatabaseEntities::Profile& profile)
{
    return DaySinceJoining(profile.JoinTimeStamp, TimestampResolver::GetServerCurrentTimestamp());
}

// Only reads the count. Unless MarkAsForceBotPlayed is called for each bot match set up, the quota
// is never used up.
bool FTUE::ForceBot(const DatabaseEntities::Profile& profile, const DatabaseEntities::Stat* /*stat*/)
{
    const auto day = CurrentDay(profile);
    return day && IsForcedOn(day, AppPreferences::GetInt(CountKey(*day), 0));
}

void FTUE::MarkAsForceBotPlayed(const DatabaseEntities::Profile& profile)
{
    const auto day = CurrentDay(profile);
    if (!day) {
        Logger::LogInconsistency("FTUE: Join time lies a day or more ahead of the server time: "
            + std::to_string(profile.JoinTimeStamp));
        return;
    }
    const auto key = CountKey(*day);
    const std::int32_t count = AppPreferences::GetInt(key, 0);
    // The count stops at the largest value, since adding one there would overflow.
    AppPreferences::SetInt(key, count < std::numeric_limits<std::int32_t>::max() ? count + 1 : count);
    AppPreferences::Save();
}
