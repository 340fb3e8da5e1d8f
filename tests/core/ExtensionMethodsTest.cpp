// Invariant conversions, coin and size formats, version parsing, exception
// logging and the move wire format.
#include "core/ExtensionMethods.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Logger.h"
#include "core/ServiceFailure.h"
#include "platform/engine/LogCapture.h"
#include "platform/realtime/DatabaseError.h"

namespace {

using json = nlohmann::json;

// Table-driven checks of value conversions, number formats, version and timestamp parsing, and of
// moves stored in a map under the keys "1" and "2". Most tests loop over pairs of input and
// expected result and print the input on failure. The conversion tests separate two kinds of
// failure: text that is no number gives std::invalid_argument, a number that does not fit gives
// std::out_of_range. The logging tests build their exceptions with NestedChain and share the
// process-wide switch Logger::LOG_ENABLED, so each turns it on and then off again.
TEST(ExtensionMethodsTest, ToIntegerConvertsDatabaseValues)
{
    // Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. Text may have spaces around it
    // and a leading sign.
    const std::vector<std::pair<json, std::int32_t>> cases = {
        { nullptr, 0 },
        { true, 1 },
        { false, 0 },
        { 42, 42 },
        { 2.5, 2 },
        { -2.5, -2 },
        { 3.5, 4 },
        { 2.4999, 2 },
        { -2147483648.0, std::numeric_limits<std::int32_t>::min() },
        { " 12 ", 12 },
        { "-7", -7 },
        { "+7", 7 },
        { "2147483647", 2147483647 },
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(ExtensionMethods::ToInteger(value), expected) << value.dump();
    }
}

TEST(ExtensionMethodsTest, ToIntegerRefusesWhatIsNoNumberOrTooLarge)
{
    // Text must be a plain decimal integer, so "12.0" is refused although a JSON number with a
    // fraction is rounded. Spaces inside the text are refused, unlike those around it.
    const std::vector<json> malformed = { "12.0", "", "1 2", "abc", "0x10", json::object(), json::array() };
    for (const auto& value : malformed) {
        EXPECT_THROW(ExtensionMethods::ToInteger(value), std::invalid_argument) << value.dump();
    }
    // Rounding comes before the range check: 2147483647.5 rounds to the even 2147483648, one above
    // the maximum. The twenty-digit text exceeds even 64 bits and must still count as too large,
    // not as malformed. The unsigned maximum must not wrap round to -1.
    const std::vector<json> tooLarge = { 2147483648LL, -2147483649LL, 2147483647.5, "2147483648",
        "99999999999999999999", 1e300, std::numeric_limits<std::uint64_t>::max() };
    for (const auto& value : tooLarge) {
        EXPECT_THROW(ExtensionMethods::ToInteger(value), std::out_of_range) << value.dump();
    }
}

TEST(ExtensionMethodsTest, ToLongKeepsSixtyFourBitsAndRoundsHalfToEven)
{
    // The limits given as text must come back exactly; a detour through double, with its 53 bits
    // of precision, would lose their last digits.
    const std::vector<std::pair<json, std::int64_t>> cases = {
        { nullptr, 0 },
        { 1'700'000'000'123LL, 1'700'000'000'123LL },
        { "9223372036854775807", std::numeric_limits<std::int64_t>::max() },
        { "-9223372036854775808", std::numeric_limits<std::int64_t>::min() },
        { 0.5, 0 },
        { 1.5, 2 },
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(ExtensionMethods::ToLong(value), expected) << value.dump();
    }
    EXPECT_THROW(ExtensionMethods::ToLong("9223372036854775808"), std::out_of_range);
    // 9.3e18 is a valid double just above the 64-bit maximum of about 9.22e18, so the range has to
    // be checked before the cast.
    EXPECT_THROW(ExtensionMethods::ToLong(9.3e18), std::out_of_range);
}

TEST(ExtensionMethodsTest, ToFloatUsesThePointWhateverTheLanguage)
{
    const std::vector<std::pair<json, float>> cases = { { nullptr, 0.0F }, { true, 1.0F }, { "3.25", 3.25F },
        { " -0.5 ", -0.5F }, { "1e3", 1000.0F }, { 7, 7.0F }, { ".5", 0.5F } };
    for (const auto& [value, expected] : cases) {
        EXPECT_FLOAT_EQ(ExtensionMethods::ToFloat(value), expected) << value.dump();
    }
    // A decimal comma is refused rather than read as 3. The words "inf" and "nan", which the C
    // library's own parsers accept, are refused too.
    for (const auto& text : { "3,25", "inf", "nan", "", "1.2.3" }) {
        EXPECT_THROW(ExtensionMethods::ToFloat(text), std::invalid_argument) << text;
    }
    // The value fits a double but not a float, whose largest value is about 3.4e38; it must throw
    // instead of turning into infinity.
    EXPECT_THROW(ExtensionMethods::ToFloat(1e300), std::out_of_range);
}

TEST(ExtensionMethodsTest, ToKMBShortensWithRoundingHalfAwayFromZero)
{
    // K keeps at most one decimal, M two and B three, with trailing zeros dropped. The unit is
    // chosen before rounding, so 999'999 becomes 1000K and not 1M. 1'005'000 must give 1.01M,
    // although 1.005 as a double lies slightly below the half. The minimum is listed because its
    // magnitude does not fit in 64 signed bits, so it cannot simply be negated.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        { 999, "999" },
        { 1'000, "1K" },
        { 1'050, "1.1K" },
        { 1'250, "1.3K" },
        { -1'250, "-1.3K" },
        { 12'345, "12.3K" },
        { 999'999, "1000K" },
        { 1'000'000, "1M" },
        { 1'005'000, "1.01M" },
        { 1'234'567, "1.23M" },
        { 1'500'000'000, "1.5B" },
        { -1'500, "-1.5K" },
        { -999, "-999" },
        { 0, "0" },
        { 10'000, "10K" },
        { std::numeric_limits<std::int64_t>::min(), "-9223372036.855B" },
    };
    for (const auto& [amount, expected] : cases) {
        EXPECT_EQ(ExtensionMethods::ToKMB(amount), expected) << amount;
    }
}

TEST(ExtensionMethodsTest, ToReadableFormatGroupsThousands)
{
    // The sign must not count as a digit when grouping: -100000 gives -100,000, without a comma
    // straight after the minus.
    const std::vector<std::pair<std::int64_t, std::string>> cases = { { 1234567, "1,234,567" },
        { -1234, "-1,234" }, { 999, "999" }, { 0, "0" }, { 1000, "1,000" }, { -100000, "-100,000" } };
    for (const auto& [amount, expected] : cases) {
        EXPECT_EQ(ExtensionMethods::ToReadableFormat(amount), expected) << amount;
    }
}

TEST(ExtensionMethodsTest, ToBytesReadableHasNoKilobytes)
{
    struct Case {
        std::int64_t bytes;
        int decimals;
        std::string expected;
    };
    // Units are powers of 1024 and start at MB, so 512 bytes show as 0.00MB. The requested number
    // of decimals is always written out in these cases, zeros included. 1'288 / 1'048'576 is about
    // 0.00123, hence 0.001MB; the minimum is -2^63, exactly -8 times 2^60.
    const std::vector<Case> cases = {
        { 1'073'741'824, 2, "1.00GB" },
        { 512, 2, "0.00MB" },
        { 1'572'864, 1, "1.5MB" },
        { 1'048'576, 0, "1MB" },
        { 1'099'511'627'776, 2, "1.00TB" },
        { 1'152'921'504'606'846'976, 3, "1.000EB" },
        { 1'288, 3, "0.001MB" },
        { std::numeric_limits<std::int64_t>::min(), 1, "-8.0EB" },
    };
    for (const auto& [bytes, decimals, expected] : cases) {
        EXPECT_EQ(ExtensionMethods::ToBytesReadable(bytes, decimals), expected) << bytes;
    }
}

TEST(ExtensionMethodsTest, RepeatConcatenates)
{
    EXPECT_EQ(ExtensionMethods::Repeat("ab", 3), "ababab");
    EXPECT_EQ(ExtensionMethods::Repeat("ab", 0), "");
    // A negative count acts like zero instead of becoming a huge unsigned size.
    EXPECT_EQ(ExtensionMethods::Repeat("ab", -2), "");
}

TEST(ExtensionMethodsTest, ParseVersionNormalisesTheSeparator)
{
    // The first separator becomes the decimal point and later ones vanish, so "3.9.1" reads as
    // 3.91. A letter after the fraction costs the whole fraction: "3.9b" gives 3. A multi-byte
    // character counts as a separator, which turns the 14, 6 and 0 of the longer text into 14.60.
    const std::vector<std::pair<std::string, float>> cases = {
        { "3.9", 3.9F }, { "3,9", 3.9F }, { "3.9.1", 3.91F }, { "39", 39.0F }, { "3.9b", 3.0F },
        { "3_9", 3.9F },
        { "14\xE1\xB1\x87"
          "6\xE1\xB1\x87"
          "0",
            14.6F }, // a non-ASCII separator
        { "\xD9\xA3.9", 0.9F }, // a non-ASCII digit is a separator, not a digit
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_FLOAT_EQ(ExtensionMethods::ParseVersion(text), expected) << text;
    }
    // Without any digit there is no version to return, so the call throws instead of giving 0.
    for (const auto& text : { "beta", "", ".x" }) {
        EXPECT_THROW(ExtensionMethods::ParseVersion(text), std::invalid_argument) << text;
    }
}

TEST(ExtensionMethodsTest, TimestampsCountFromTheEpochOfTheClockReadingItself)
{
    using namespace std::chrono;
    const auto epoch = sys_days(1970y / 1 / 1);
    struct Case {
        sys_time<microseconds> time;
        std::int64_t seconds;
        std::int64_t milliseconds;
    };
    // The two units treat fractions differently: 1500 ms before the epoch is -1 second, cut toward
    // zero, while 1500 us after it is 2 milliseconds, rounded to even.
    const std::vector<Case> cases = {
        { epoch, 0, 0 },
        { epoch - 500ms, 0, -500 }, // seconds truncate toward zero
        { epoch - 1500ms, -1, -1500 },
        { epoch + 500us, 0, 0 }, // milliseconds round half to even
        { epoch + 1500us, 0, 2 },
        { epoch - 500us, 0, 0 },
        { sys_days(2024y / 3 / 10) + 12h + 34min + 56s, 1'710'074'096, 1'710'074'096'000 },
    };
    for (const auto& [time, seconds, milliseconds] : cases) {
        EXPECT_EQ(ExtensionMethods::ToTimestampSeconds(time), seconds);
        EXPECT_EQ(ExtensionMethods::ToTimestampMilliseconds(time), milliseconds);
        // A local reading is taken as it reads, without a time-zone shift.
        const local_time<microseconds> local(time.time_since_epoch());
        EXPECT_EQ(ExtensionMethods::ToTimestampSeconds(local), seconds);
        EXPECT_EQ(ExtensionMethods::ToTimestampMilliseconds(local), milliseconds);
    }
}

TEST(ExtensionMethodsTest, WriteToCarriesBothEndsOfAMove)
{
    using Kind = ExtensionMethods::MoveEnd::Kind;
    struct Case {
        ExtensionMethods::WireMove move;
        json expected;
    };
    // "1" holds where the move starts and "2" where it ends. The bar is written as "d", the tray
    // as "e" and a point as "h#" with its number; the number of a bar or tray end does not appear.
    const std::vector<Case> cases = {
        { { { Kind::Bar, 0 }, { Kind::Point, 20 } }, { { "1", "d" }, { "2", "h#20" } } },
        { { { Kind::Point, 3 }, { Kind::Tray, 0 } }, { { "1", "h#3" }, { "2", "e" } } },
        { { { Kind::Point, 24 }, { Kind::Point, 1 } }, { { "1", "h#24" }, { "2", "h#1" } } },
    };
    for (const auto& [move, expected] : cases) {
        // The map already holds an unrelated entry, which must survive: WriteTo adds its two keys
        // and does not replace the map.
        json data = { { "ac", 6 } };
        ExtensionMethods::WriteTo(move, data);
        json withCode = expected;
        withCode["ac"] = 6;
        EXPECT_EQ(data, withCode);
    }
}

TEST(ExtensionMethodsTest, WriteToRefusesAMapWithAMoveOrABadPoint)
{
    using Kind = ExtensionMethods::MoveEnd::Kind;
    // One of the two keys is enough for a refusal, so an earlier move is never half overwritten.
    json taken = { { "1", "d" } };
    EXPECT_THROW(
        ExtensionMethods::WriteTo({ { Kind::Point, 3 }, { Kind::Tray, 0 } }, taken), std::invalid_argument);
    // Points run from 1 to 24, so 0 and 25 fail. A move cannot start at the tray or end on the
    // bar, even when its other end is valid.
    for (const auto& move : std::vector<ExtensionMethods::WireMove>{
             { { Kind::Point, 0 }, { Kind::Point, 3 } }, { { Kind::Point, 25 }, { Kind::Point, 3 } },
             { { Kind::Tray, 0 }, { Kind::Point, 3 } }, { { Kind::Point, 4 }, { Kind::Bar, 0 } } }) {
        json data = json::object();
        EXPECT_THROW(ExtensionMethods::WriteTo(move, data), std::invalid_argument);
        // Both ends must be checked before either is written: in the move from point 4 to the bar
        // the first end is fine, yet the map has to stay empty.
        EXPECT_TRUE(data.empty());
    }
}

TEST(ExtensionMethodsTest, DeserializeMoveRecordKeepsTheWritersNumbers)
{
    using Move = RemoteSide::RemoteMove;
    // The expected values list both locations first, then both numbers. "h#3" stays 3, with no
    // shift to a zero-based index, and an end that is not a point has number 0.
    const std::vector<std::pair<json, Move>> cases = {
        { { { "1", "h#3" }, { "2", "e" } }, { Move::LOCATION_HOME, Move::LOCATION_EATEN, 3, 0 } },
        { { { "1", "d" }, { "2", "h#20" } }, { Move::LOCATION_DEAD, Move::LOCATION_HOME, 0, 20 } },
        { { { "1", "h#24" }, { "2", "h#18" } }, { Move::LOCATION_HOME, Move::LOCATION_HOME, 24, 18 } },
        { { { "1", "x" }, { "2", 7 } }, { 0, 0, 0, 0 } }, // unknown forms leave their end at 0
    };
    for (const auto& [data, expected] : cases) {
        EXPECT_EQ(ExtensionMethods::DeserializeMoveRecord(data), expected) << data.dump();
    }
}

TEST(ExtensionMethodsTest, DeserializeMoveRecordRejectsMalformedMaps)
{
    // Both keys are required. Text starting with "h" must be "h#" and a number from 1 to 24, so
    // "h3" throws, whereas a wholly unknown form such as "x" is tolerated.
    const std::vector<json> malformed = {
        { { "1", "d" } },
        { { "2", "e" } },
        { { "1", "h#x" }, { "2", "e" } },
        { { "1", "h#99" }, { "2", "e" } },
        { { "1", "h#0" }, { "2", "e" } },
        { { "1", "h#-3" }, { "2", "e" } },
        { { "1", "d" }, { "2", "h#25" } },
        { { "1", "h3" }, { "2", "e" } },
        { { "1", "h#" }, { "2", "e" } },
        json::array({ "d", "e" }),
        "d",
        nullptr,
    };
    for (const auto& data : malformed) {
        EXPECT_THROW(ExtensionMethods::DeserializeMoveRecord(data), std::invalid_argument) << data.dump();
    }
}

// An exception with the first message, nesting one with the next, and so on.
std::exception_ptr NestedChain(const std::vector<std::string>& messages)
{
    std::exception_ptr chain;
    // Runs from the last message to the first, because an inner exception must exist before
    // another can wrap it. An empty list returns a null pointer.
    for (auto message = messages.rbegin(); message != messages.rend(); ++message) {
        try {
            if (chain) {
                try {
                    // std::throw_with_nested attaches the exception being handled at that moment,
                    // so the chain built so far is thrown and caught again first.
                    std::rethrow_exception(chain);
                } catch (...) {
                    std::throw_with_nested(std::runtime_error(*message));
                }
            }
            // Reached only for the innermost message, when there is nothing to nest yet.
            throw std::runtime_error(*message);
        } catch (...) {
            chain = std::current_exception();
        }
    }
    return chain;
}

TEST(ExtensionMethodsTest, LogAllLogsTheExceptionItsInnermostAndItsDirectInner)
{
    Logger::LOG_ENABLED = true;
    const engine::LogCapture log;
    // With three levels the order is outermost, innermost, then the direct inner one, so "socket
    // closed" comes before "read failed". The null pointer that follows adds no line.
    ExtensionMethods::LogAll(NestedChain({ "profile load failed", "read failed", "socket closed" }));
    ExtensionMethods::LogAll(nullptr);
    ExtensionMethods::LogAll(std::make_exception_ptr(std::runtime_error("alone")));
    Logger::LOG_ENABLED = false;
    std::vector<std::string> lines;
    for (const auto& [level, line] : log.Lines()) {
        EXPECT_EQ(level, engine::LogLevel::Exception);
        lines.push_back(line);
    }
    EXPECT_EQ(
        lines, (std::vector<std::string>{ "profile load failed", "socket closed", "read failed", "alone" }));
}

TEST(ExtensionMethodsTest, LogAllLogsANestedExceptionOuterThenInnerAndServiceErrorsWithTheirCodes)
{
    using engine::LogLevel;
    const backend::HostedServiceError inUse{ backend::HostedServiceErrorKind::CredentialInUse, 10,
        "credential already in use" };
    const auto denied
        = realtime::DatabaseError::Make(realtime::DatabaseErrorKind::PermissionDenied, "no access");
    Logger::LOG_ENABLED = true;
    const engine::LogCapture log;
    // With two levels the innermost and the direct inner exception are the same one, and it is
    // logged once.
    ExtensionMethods::LogAll(NestedChain({ "profile load failed", "socket closed" }));
    // A failure thrown as an exception gives two lines with the same text, one at Exception level
    // and one at Error level. The bare error values passed further down give the Error line alone.
    ExtensionMethods::LogAll(std::make_exception_ptr(HostedServiceFailure(inUse)));
    ExtensionMethods::LogAll(std::make_exception_ptr(DatabaseFailure(denied)));
    ExtensionMethods::LogAll(inUse);
    ExtensionMethods::LogAll(denied);
    Logger::LOG_ENABLED = false;
    ExtensionMethods::LogAll(inUse); // nothing while logging is off
    const std::vector<std::pair<LogLevel, std::string>> expected = {
        { LogLevel::Exception, "profile load failed" },
        { LogLevel::Exception, "socket closed" },
        { LogLevel::Exception, "credential already in use (code 10)" },
        { LogLevel::Error, "credential already in use (code 10)" },
        { LogLevel::Exception, "permission_denied (-3): no access" },
        { LogLevel::Error, "permission_denied (-3): no access" },
        { LogLevel::Error, "credential already in use (code 10)" },
        { LogLevel::Error, "permission_denied (-3): no access" },
    };
    EXPECT_EQ(log.Lines(), expected);
}

TEST(ExtensionMethodsTest, CloneCopiesTheListNotTheSharedElements)
{
    const auto shared = std::make_shared<int>(5);
    const std::vector<std::shared_ptr<int>> list = { shared, shared };
    auto copy = ExtensionMethods::Clone(list);
    copy.pop_back();
    EXPECT_EQ(list.size(), 2U);
    // Compares the pointers, not the numbers they point to, so a deep copy holding another 5 would
    // fail.
    EXPECT_EQ(copy.front(), shared);
}

} // namespace
