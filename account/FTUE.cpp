// Forced bot matches of the first days.
#include "account/FTUE.h"

const std::map<std::int64_t, std::int32_t> FTUE::dayBotForces
    = { { 0, 3 }, { 1, 2 }, { 2, 3 }, { 3, 1 }, { 4, 2 }, { 5, 3 }, { 6, 1 }, { 7, 1 } };

std::optional<std::int64_t> FTUE::DaySinceJoining(std::int64_t joinTimeStamp, std::int64_t serverNow)
{
    if (joinTimeStamp > serverNow) {
        return std::nullopt;
    }
    // With join <= now the difference always fits 64 unsigned bits, whatever the values.
    const auto passed = static_cast<std::uint64_t>(serverNow) - static_cast<std::uint64_t>(joinTimeStamp);
    return static_cast<std::int64_t>(passed / static_cast<std::uint64_t>(DAY_MS));
}

bool FTUE::IsForcedOn(std::optional<std::int64_t> day, std::int32_t playedCount)
{
    if (!day) {
        return false;
    }
    const auto quota = dayBotForces.find(*day);
    return quota != dayBotForces.end() && playedCount < quota->second;
}

std::string FTUE::CountKey(std::int64_t day)
{
    return "mega-" + std::to_string(day) + "-count";
}
