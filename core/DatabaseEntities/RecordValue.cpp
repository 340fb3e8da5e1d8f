// Conversions of database values into record fields.
#include "core/DatabaseEntities/RecordValue.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace DatabaseEntities {

namespace {

// Converts loosely typed JSON values to bounded whole numbers, to text or to the name of their
// kind. ToInt32 and ToInt64 call ToWhole with the limits of their type; it picks a path by JSON
// kind, sending reals through FromReal and texts through ParseWhole. Each successful path works in
// 64 bits and ends in InRange, so the same inclusive bounds apply whatever the kind. There is no
// shared state, and a failed conversion is an empty optional rather than a default number.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::optional<std::int64_t> InRange(std::int64_t value, std::int64_t minimum, std::int64_t maximum)
{
    if (value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> FromReal(double value, std::int64_t minimum, std::int64_t maximum)
{
    // NaN has to be stopped here: both comparisons below are false for it, so it would reach the
    // cast, which is undefined for it.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint(value);
    constexpr double LIMIT = 9223372036854775808.0; // 2^63
    // The test must come before the cast, which is undefined outside the 64-bit range. -2^63 is a
    // valid value, but 2^63 is one too many, hence < on one side and >= on the other.
    if (rounded < -LIMIT || rounded >= LIMIT) {
        return std::nullopt;
    }
    return InRange(static_cast<std::int64_t>(rounded), minimum, maximum);
}

} // namespace

std::optional<std::int64_t> RecordValue::ParseWhole(
    std::string_view text, std::int64_t minimum, std::int64_t maximum)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    // from_chars accepts a leading minus but no plus, so the plus is dropped by hand.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this check "+-5" would be read as -5.
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Parsing must use up the whole text, so "12a" and "3.0" give no value; error also covers
    // numbers too large for 64 bits.
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return InRange(value, minimum, maximum);
}

std::optional<std::int64_t> RecordValue::ToWhole(
    const nlohmann::json& value, std::int64_t minimum, std::int64_t maximum)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        // The 0 still has to lie within the bounds: with a minimum of 1, null gives no value.
        return InRange(0, minimum, maximum);
    case nlohmann::json::value_t::boolean:
        return InRange(value.get<bool>() ? 1 : 0, minimum, maximum);
    case nlohmann::json::value_t::number_integer:
        return InRange(value.get<std::int64_t>(), minimum, maximum);
    case nlohmann::json::value_t::number_unsigned: {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return InRange(static_cast<std::int64_t>(unsignedValue), minimum, maximum);
    }
    case nlohmann::json::value_t::number_float:
        return FromReal(value.get<double>(), minimum, maximum);
    case nlohmann::json::value_t::string:
        return ParseWhole(value.get_ref<const std::string&>(), minimum, maximum);
    default:
        return std::nullopt;
    }
}

std::optional<std::int32_t> RecordValue::ToInt32(const nlohmann::json& value)
{
    const auto whole
        = ToWhole(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    if (!whole) {
        return std::nullopt;
    }
    // ToWhole has already applied the 32-bit limits, so the cast loses nothing.
    return static_cast<std::int32_t>(*whole);
}

std::optional<std::int64_t> RecordValue::ToInt64(const nlohmann::json& value)
{
    return ToWhole(value, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

std::optional<std::string> RecordValue::TextForm(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::string:
        return value.get<std::string>();
    case nlohmann::json::value_t::boolean:
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        // A whole real keeps its point: 2.0 gives "2.0", the integer 2 gives "2".
        return value.dump();
    default:
        return std::nullopt;
    }
}

std::string RecordValue::KindName(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        return "integer";
    case nlohmann::json::value_t::number_float:
        return "real";
    default:
        return value.type_name();
    }
}

} // namespace DatabaseEntities
