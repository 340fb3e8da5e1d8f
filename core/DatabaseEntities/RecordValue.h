// Conversions of the values a database record holds: whole numbers from any
// numeric or numeric-text value, and the text form of a value. Invariant: "."
// decimal point, no grouping. Nothing here throws; failures give no value.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace DatabaseEntities {

class RecordValue {
public:
    // A whole number between minimum and maximum: an integer as it is, a real
    // rounded to the nearest (halves to even), a numeric text parsed, true as 1,
    // false and null as 0. No value for anything else or out of range.
    static std::optional<std::int64_t> ToWhole(
        const nlohmann::json& value, std::int64_t minimum, std::int64_t maximum);
    static std::optional<std::int32_t> ToInt32(const nlohmann::json& value);
    static std::optional<std::int64_t> ToInt64(const nlohmann::json& value);

    // Decimal text with optional surrounding blanks and a leading sign.
    static std::optional<std::int64_t> ParseWhole(
        std::string_view text, std::int64_t minimum, std::int64_t maximum);

    // The value's text form: a text as it is, decimal for integers, the shortest
    // round-trip form for reals, "true"/"false"; no value for maps and lists.
    static std::optional<std::string> TextForm(const nlohmann::json& value);

    // The kind of a value, for log lines.
    static std::string KindName(const nlohmann::json& value);
};

} // namespace DatabaseEntities
