// One clock the whole app shares with the backend: the server's Unix time in
// milliseconds, carried forward from the last synchronisation by the device's
// monotonic real-time clock, so a changed device date cannot move it.
#pragma once

#include <cstdint>

class TimestampResolver {
public:
    // Server time at the last synchronisation (Unix ms); 0 means not set.
    static inline std::int64_t ServerTime = 0;
    // Real time since start-up at that moment (ms).
    static inline std::int64_t LocalTime = 0;

    static void ResetTo(std::int64_t serverTimeStamp);
    // Throws std::logic_error "ServerTime is not set" before the first ResetTo.
    static std::int64_t GetServerCurrentTimestamp();
    // timeStamp minus the current server time; positive while it lies ahead.
    static std::int64_t GetDifference(std::int64_t timeStamp);
    // Real time since start-up in whole milliseconds (not the server clock).
    static std::int64_t GetNow();
    static void AssertServerTime();
};
