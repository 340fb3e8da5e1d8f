// Dates kept in preferences: ISO-8601 text in UTC ("2025-03-01T14:05:09Z"),
// written and read the same way on every device whatever its language.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

class IsoDate {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // Whole seconds, with "Z".
    static std::string Format(TimePoint utc);
    // Also takes fractions of a second and a "+hh:mm" or "-hh:mm" offset; none
    // for any other text.
    static std::optional<TimePoint> Parse(std::string_view text);
};
