// A strict reader and writer of the ISO-8601 form, independent of the locale.
#include "account/IsoDate.h"

#include <fmt/format.h>

#include <cctype>

namespace {

// Reads exactly count digits at pos; none when they are not all digits.
std::optional<int> Digits(std::string_view text, std::size_t& pos, std::size_t count)
{
    // A failed read leaves pos where it was, since pos moves only after the whole run of digits
    // has been accepted.
    if (pos + count > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return std::nullopt;
        }
        // Earlier digits move up one decimal place: "14" gives 1, then 1 * 10 + 4 = 14.
        value = value * 10 + (c - '0');
    }
    pos += count;
    return value;
}

// Consumes c only on a match. A mismatch leaves pos alone, which lets Parse try 'Z', '+' and '-'
// in turn at the same place.
bool Expect(std::string_view text, std::size_t& pos, char c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

std::string IsoDate::Format(TimePoint utc)
{
    using namespace std::chrono;
    // Rounds towards the past, also before 1970: -0.5 s becomes -1 s. The time of day left after
    // taking off the day is therefore never negative.
    const auto seconds = floor<std::chrono::seconds>(utc);
    const auto day = floor<days>(seconds);
    const year_month_day date{ day };
    const hh_mm_ss time{ seconds - day };
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
        time.minutes().count(), time.seconds().count());
}

std::optional<IsoDate::TimePoint> IsoDate::Parse(std::string_view text)
{
    using namespace std::chrono;
    // Year, month, day, hour, minute, second: their digits and the character after each.
    struct Field {
        std::size_t digits;
        char separator;
    };
    constexpr Field FIELDS[] = { { 4, '-' }, { 2, '-' }, { 2, 'T' }, { 2, ':' }, { 2, ':' }, { 2, '\0' } };
    int values[6] = {};
    std::size_t pos = 0;
    for (std::size_t i = 0; i < std::size(FIELDS); ++i) {
        const auto value = Digits(text, pos, FIELDS[i].digits);
        // The '\0' after the seconds means no separator is demanded there; a fraction or the zone
        // may follow.
        if (!value || (FIELDS[i].separator != '\0' && !Expect(text, pos, FIELDS[i].separator))) {
            return std::nullopt;
        }
        values[i] = *value;
    }
    std::chrono::nanoseconds fraction{ 0 };
    if (Expect(text, pos, '.')) {
        // The first decimal is worth 100,000,000 ns, so ".25" gives 200,000,000 + 50,000,000 ns,
        // or 250 ms. After nine digits the scale is 0: further digits are consumed but add
        // nothing.
        std::int64_t scale = 100000000;
        const std::size_t start = pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) != 0) {
            fraction += std::chrono::nanoseconds((text[pos] - '0') * scale);
            scale /= 10;
            ++pos;
        }
        if (pos == start) {
            return std::nullopt;
        }
    }
    std::chrono::minutes offset{ 0 };
    // The zone is required; a text that ends after its seconds is refused.
    if (!Expect(text, pos, 'Z')) {
        const bool ahead = Expect(text, pos, '+');
        if (!ahead && !Expect(text, pos, '-')) {
            return std::nullopt;
        }
        const auto offsetHours = Digits(text, pos, 2);
        const bool colon = offsetHours && Expect(text, pos, ':');
        const auto offsetMinutes = colon ? Digits(text, pos, 2) : std::nullopt;
        // offsetMinutes is empty when any earlier part failed, so testing it first keeps
        // offsetHours from being read without a value.
        if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59) {
            return std::nullopt;
        }
        offset = (ahead ? 1 : -1) * (hours(*offsetHours) + minutes(*offsetMinutes));
    }
    const auto [y, mo, d, h, mi, sec] = values;
    const year_month_day date{ year{ y }, month{ static_cast<unsigned>(mo) },
        day{ static_cast<unsigned>(d) } };
    // Digits checks only the shape, so the ranges are checked here: 30 February, hour 24, second
    // 60 and trailing text all fail.
    if (pos != text.size() || !date.ok() || h > 23 || mi > 59 || sec > 59) {
        return std::nullopt;
    }
    // The offset is subtracted to reach UTC: 14:05 at +02:00 becomes 12:05.
    const auto point = sys_days(date) + hours(h) + minutes(mi) + seconds(sec) + fraction - offset;
    return time_point_cast<system_clock::duration>(point);
}
