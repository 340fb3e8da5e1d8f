// Conversions, formats, version parsing, exception logging and the move wire format.
#include "core/ExtensionMethods.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/Events.h"
#include "core/Logger.h"
#include "core/ServiceFailure.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Utf8.h"
#include "platform/realtime/DatabaseError.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/popup/Popup.h"

namespace {

using json = nlohmann::json;

constexpr std::string_view WHITE_SPACE = " \t\n\r\f\v";

// The result is a view into the caller's text and lives no longer than it. Text of white space
// alone gives an empty view.
std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(WHITE_SPACE);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(WHITE_SPACE) - first + 1);
}

// Compares with ASCII directly, so the locale plays no part and a negative char, as in UTF-8 text,
// is simply no digit.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A real as a whole number of the target's range, rounded half to even.
template <class Int> Int RoundToInteger(double value)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // 2^(bits-1) is exact in a double; the valid range is [-2^(bits-1), 2^(bits-1)).
    constexpr double LIMIT = -static_cast<double>(std::numeric_limits<Int>::min());
    // Written as a negation so that NaN, for which both comparisons are false, also throws. The
    // test must precede the cast, which is undefined for a value out of range.
    if (!(rounded >= -LIMIT && rounded < LIMIT)) {
        throw std::out_of_range(fmt::format("Value {} is outside the integer range", value));
    }
    return static_cast<Int>(rounded);
}

template <class Int> Int Narrow(std::int64_t value)
{
    if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max()) {
        throw std::out_of_range(fmt::format("Value {} is outside the integer range", value));
    }
    return static_cast<Int>(value);
}

std::int64_t ParseLongOrThrow(std::string_view text)
{
    const auto value = ExtensionMethods::ParseInvariantLong(text);
    if (!value) {
        // Tell a number too large apart from text that is no number at all.
        const auto trimmed = Trim(text);
        // At most one sign is skipped: "-99999999999999999999" leaves only digits and counts as
        // out of range, while "-" leaves nothing and "12a" holds a letter, so both are no number.
        const auto digits
            = trimmed.substr(!trimmed.empty() && (trimmed[0] == '-' || trimmed[0] == '+') ? 1 : 0);
        if (!digits.empty()
            && digits.find_first_not_of(ExtensionMethods::validChars) == std::string_view::npos) {
            throw std::out_of_range(fmt::format("Number \"{}\" is outside the integer range", text));
        }
        throw std::invalid_argument(fmt::format("Text \"{}\" is not a whole number", text));
    }
    return *value;
}

// Null counts as 0 and a boolean as 0 or 1. A real is rounded, but a string must hold a whole
// number, so 2.5 gives 2 while "2.5" throws. Arrays and objects throw.
template <class Int> Int ConvertToInteger(const json& value)
{
    switch (value.type()) {
    case json::value_t::null:
        return 0;
    case json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case json::value_t::number_integer:
        return Narrow<Int>(value.get<std::int64_t>());
    case json::value_t::number_unsigned: {
        const auto unsignedValue = value.get<std::uint64_t>();
        // Compared unsigned, because a value above the signed 64-bit maximum would turn negative
        // if it were read as std::int64_t and could then pass a range test.
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
            throw std::out_of_range(fmt::format("Value {} is outside the integer range", unsignedValue));
        }
        return static_cast<Int>(unsignedValue);
    }
    case json::value_t::number_float:
        return RoundToInteger<Int>(value.get<double>());
    case json::value_t::string:
        return Narrow<Int>(ParseLongOrThrow(value.get_ref<const std::string&>()));
    default:
        throw std::invalid_argument(fmt::format("A {} is not a number", value.type_name()));
    }
}

std::string Digits(std::uint64_t magnitude, bool negative)
{
    return (negative ? "-" : "") + std::to_string(magnitude);
}

std::uint64_t Magnitude(std::int64_t value)
{
    // Negating in unsigned arithmetic wraps instead of overflowing, so even the lowest value,
    // -2^63, gives its magnitude 2^63.
    return value < 0 ? std::uint64_t{ 0 } - static_cast<std::uint64_t>(value)
                     : static_cast<std::uint64_t>(value);
}

// amount / divisor with at most `decimals` decimals, half away from zero,
// trailing zeros and a trailing point dropped.
std::string ScaledShort(std::int64_t amount, std::uint64_t divisor, int decimals)
{
    std::uint64_t decimalScale = 1;
    for (int i = 0; i < decimals; ++i) {
        decimalScale *= 10;
    }
    // One step of the last decimal. The divisor must be a multiple of decimalScale, or the steps
    // are inexact or zero. For 1,234,567 in millions with 2 decimals the unit is 10,000, and
    // (1,234,567 + 5,000) / 10,000 = 123 gives "1.23".
    const std::uint64_t unit = divisor / decimalScale;
    const std::uint64_t scaled = (Magnitude(amount) + unit / 2) / unit;
    std::string text = Digits(scaled / decimalScale, amount < 0);
    // Padded to full width, so that 1,050,000 in millions, scaled to 105, gives the fraction "05"
    // and the text "1.05" rather than "1.5".
    std::string fraction = fmt::format("{:0{}}", scaled % decimalScale, decimals);
    // "50" shrinks to "5"; "00" shrinks to nothing, and the point is then left out as well.
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    if (!fraction.empty()) {
        text += '.' + fraction;
    }
    return text;
}

} // namespace

std::optional<std::int64_t> ExtensionMethods::ParseInvariantLong(std::string_view text)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Rejects empty text, a sign alone and a second sign, since just one sign has been removed
    // above.
    if (text.empty() || text.find_first_not_of(validChars) != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    constexpr auto MAX = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative range reaches one further: 9223372036854775808 is accepted with a minus sign
    // and refused without one.
    if (magnitude > MAX + (negative ? 1 : 0)) {
        return std::nullopt;
    }
    return negative ? static_cast<std::int64_t>(std::uint64_t{ 0 } - magnitude)
                    : static_cast<std::int64_t>(magnitude);
}

std::optional<double> ExtensionMethods::ParseInvariantDouble(std::string_view text)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Only digits and a point may start the number: no words such as "inf".
    if (text.empty() || !(IsDigit(text[0]) || (text[0] == '.' && text.size() > 1 && IsDigit(text[1])))) {
        return std::nullopt;
    }
    double value = 0;
    // from_chars ignores the locale, so the decimal sign is a point everywhere. Its default format
    // also takes an exponent: "1e3" gives 1000.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number followed by other text, such as "1.5x", stops before the end and is refused whole,
    // not cut short.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::int32_t ExtensionMethods::ToInteger(const json& value)
{
    return ConvertToInteger<std::int32_t>(value);
}

std::int64_t ExtensionMethods::ToLong(const json& value)
{
    return ConvertToInteger<std::int64_t>(value);
}

// Null and booleans convert as for integers, and strings may hold a fraction or an exponent. The
// value stays a double until its range has been checked.
float ExtensionMethods::ToFloat(const json& value)
{
    double real = 0;
    switch (value.type()) {
    case json::value_t::null:
        return 0;
    case json::value_t::boolean:
        return value.get<bool>() ? 1.0F : 0.0F;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        real = value.get<double>();
        break;
    case json::value_t::string: {
        const auto& text = value.get_ref<const std::string&>();
        const auto parsed = ParseInvariantDouble(text);
        if (!parsed) {
            throw std::invalid_argument(fmt::format("Text \"{}\" is not a number", text));
        }
        real = *parsed;
        break;
    }
    default:
        throw std::invalid_argument(fmt::format("A {} is not a number", value.type_name()));
    }
    // Only a finite value can be too large; an infinity or NaN held by the JSON value passes
    // through to the float unchanged.
    if (std::isfinite(real) && std::abs(real) > std::numeric_limits<float>::max()) {
        throw std::out_of_range(fmt::format("Value {} is outside the float range", real));
    }
    return static_cast<float>(real);
}

// Both signs are compared directly, as taking the absolute value of the lowest integer would
// overflow. 1,250 is scaled to (1,250 + 50) / 100 = 13 and gives "1.3K"; 999 is written as it is.
std::string ExtensionMethods::ToKMB(std::int64_t amount)
{
    if (amount > 999'999'999 || amount < -999'999'999) {
        return ScaledShort(amount, 1'000'000'000, 3) + "B";
    }
    if (amount > 999'999 || amount < -999'999) {
        return ScaledShort(amount, 1'000'000, 2) + "M";
    }
    if (amount > 999 || amount < -999) {
        return ScaledShort(amount, 1'000, 1) + "K";
    }
    return std::to_string(amount);
}

std::string ExtensionMethods::ToReadableFormat(std::int64_t amount)
{
    const std::string digits = std::to_string(Magnitude(amount));
    std::string text = amount < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: 1234567 gets one at index 1 (six left) and one at index 4 (three left), giving
        // "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

std::string ExtensionMethods::ToBytesReadable(std::int64_t bytes, int decimalCount)
{
    // A unit is chosen when the size reaches 2^magnitudeBits; shifting right by `shift` then
    // leaves the size in 1024ths of that unit. The entries must run from largest to smallest, as
    // the first match wins.
    struct Unit {
        int magnitudeBits;
        int shift;
        const char* suffix;
    };
    static constexpr Unit UNITS[]
        = { { 60, 50, "EB" }, { 50, 40, "PB" }, { 40, 30, "TB" }, { 30, 20, "GB" }, { 0, 10, "MB" } };
    const std::uint64_t magnitude = Magnitude(bytes);
    // Needed for zero bytes, which reach not even the last threshold of 2^0 = 1.
    const Unit* unit = &UNITS[4];
    for (const auto& candidate : UNITS) {
        if (magnitude >= (std::uint64_t{ 1 } << candidate.magnitudeBits)) {
            unit = &candidate;
            break;
        }
    }
    // 1,610,612,736 bytes reach 2^30, so they are shifted by 20 to 1536; 1536 / 1024 gives
    // "1.50GB" with two decimals.
    const std::int64_t shifted = bytes >> unit->shift;
    // With at most 18 decimals the fraction stays below 10^18 and fits 64 bits. The product before
    // the division can exceed them, hence the 128-bit arithmetic.
    const int decimals = std::clamp(decimalCount, 0, 18);
    unsigned __int128 decimalScale = 1;
    for (int i = 0; i < decimals; ++i) {
        decimalScale *= 10;
    }
    // shifted / 1024 with `decimals` decimals, half away from zero, exactly.
    const unsigned __int128 scaled
        = (static_cast<unsigned __int128>(Magnitude(shifted)) * decimalScale + 512) / 1024;
    const auto whole = static_cast<std::uint64_t>(scaled / decimalScale);
    const auto fraction = static_cast<std::uint64_t>(scaled % decimalScale);
    // The sign is dropped when the result rounds to zero: -1 byte shifts to -1, and with two
    // decimals (100 + 512) / 1024 is 0, so the text is "0.00MB" without a minus.
    std::string text = Digits(whole, shifted < 0 && scaled != 0);
    if (decimals > 0) {
        text += fmt::format(".{:0{}}", fraction, decimals);
    }
    return text + unit->suffix;
}

// Zero or negative times give an empty string.
std::string ExtensionMethods::Repeat(std::string_view text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

std::int64_t ExtensionMethods::MonotonicMilliseconds()
{
    return std::llround(engine::Time::RealtimeSinceStartup() * 1000.0);
}

// Needs the launcher behind Events::LaunchRoutine, so it throws std::logic_error while none is
// set. DoWhen and DoAfterHide share this condition.
engine::RoutineHandle ExtensionMethods::DoAfter(double seconds, std::function<void()> action)
{
    return Events::LaunchRoutine(InternalDoAfter(seconds, std::move(action)));
}

engine::RoutineHandle ExtensionMethods::DoWhen(std::function<bool()> predicate, std::function<void()> action)
{
    return Events::LaunchRoutine(WaitTillThenInvoke(std::move(predicate), std::move(action)));
}

// The parameters are taken by value so that they live in the coroutine frame; references could
// dangle once the routine is suspended and the caller has returned.
engine::Routine ExtensionMethods::InternalDoAfter(double seconds, std::function<void()> action)
{
    if (seconds != 0) {
        co_await engine::WaitRealSeconds(seconds);
    } else {
        // A delay of zero still waits for the next frame.
        co_await engine::NextFrame();
    }
    if (action) {
        action();
    }
}

engine::Routine ExtensionMethods::WaitTillThenInvoke(
    std::function<bool()> predicate, std::function<void()> action)
{
    co_await engine::WaitUntil(std::move(predicate));
    if (action) {
        action();
    }
}

engine::Routine ExtensionMethods::RunThrowingRoutine(
    engine::Routine routine, std::function<void(const std::exception_ptr&)> errorHandler)
{
    // The exception is carried out of the catch block, so the handler runs after it has ended. A
    // failure of the routine stops here, handled or logged; an exception from the handler itself
    // leaves this routine.
    std::exception_ptr error;
    try {
        co_await std::move(routine);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        co_return;
    }
    if (errorHandler) {
        errorHandler(error);
    } else {
        LogAll(error);
    }
}

void ExtensionMethods::LogAll(const realtime::DatabaseError& error)
{
    Logger::LogError(error.ToString());
}

void ExtensionMethods::LogAll(const backend::HostedServiceError& error)
{
    Logger::LogError(error.ToString());
}

engine::SceneObject& ExtensionMethods::RemoveAllChildren(engine::SceneObject& node)
{
    ui::UiFactory::DestroyAllChildren(node);
    return node;
}

bool ExtensionMethods::IsOnShow(const engine::Handle<ui::Popup>& popup)
{
    // The handle is read once and an empty one counts as not on show. The popup must also be
    // active in the scene, whatever its own state says.
    const ui::Popup* const shown = popup.Get();
    return shown != nullptr && shown->Object().IsActiveInHierarchy() && shown->IsOnShow();
}

engine::RoutineHandle ExtensionMethods::DoAfterHide(
    engine::Handle<ui::Popup> popup, std::function<void()> action)
{
    // An empty handle counts as hidden; otherwise the wait would call into a popup that is not
    // there.
    return DoWhen([popup] { return !popup || popup->IsHidden(); }, std::move(action));
}

std::shared_ptr<ui::Tween> ExtensionMethods::AnimateNumber(std::vector<engine::Handle<ui::Label>> labels,
    int from, int to, double duration, double delay, std::function<std::string(int)> formatter)
{
    // Captures its own copy of the handles because the tween goes on calling it after this
    // function has returned. Each handle is tested at every update, so an empty one is passed
    // over.
    const auto show = [labels](const std::string& text) {
        for (const auto& label : labels) {
            if (label) {
                label->SetText(text);
            }
        }
    };
    // Written at once, so the labels already show the start value while a delay runs.
    show(std::to_string(from));
    auto tween = ui::UiSystem::Instance().GetTweens().Int(
        from, to, duration, [show, formatter = std::move(formatter)](int value) {
            show(formatter ? formatter(value) : std::to_string(value));
        });
    if (delay > 0) {
        tween->SetDelay(delay);
    }
    return tween;
}

// The first character outside validChars is taken as the separator and becomes a point throughout:
// "1_2_3" turns into "1.2.3", loses its last point and gives 1.23. Text that is still no number is
// logged, and its leading digits are used instead.
float ExtensionMethods::ParseVersion(std::string_view version)
{
    std::string text(version);
    const auto first = text.find_first_not_of(validChars);
    if (first != std::string::npos && text[first] != '.') {
        // The separator is one character, which may take several bytes.
        const std::size_t length = engine::Utf8::CharacterLength(text, first);
        const std::string separator = text.substr(first, length);
        std::string replaced;
        for (std::size_t i = 0; i < text.size();) {
            if (text.compare(i, length, separator) == 0) {
                replaced += '.';
                i += length;
            } else {
                replaced += text[i++];
            }
        }
        text = std::move(replaced);
    }
    if (std::count(text.begin(), text.end(), '.') >= 2) {
        text.erase(text.rfind('.'), 1);
    }
    if (const auto parsed = ParseInvariantDouble(text)) {
        return static_cast<float>(*parsed);
    }
    LogAll(
        std::make_exception_ptr(std::invalid_argument(fmt::format("Version \"{}\" is not a number", text))));
    const std::string leading = text.substr(0, text.find_first_not_of(validChars));
    const auto digits = ParseInvariantDouble(leading);
    // "abc" ends here: its "a" is taken as the separator, the text becomes ".bc", and nothing
    // stands before the point.
    if (!digits) {
        throw std::invalid_argument(fmt::format("Version \"{}\" has no leading digits", version));
    }
    return static_cast<float>(*digits);
}

// Logs the exception itself, then the innermost nested one, then the one directly inside it if
// that is another: for A holding B holding C the order is A, C, B. If the outermost exception is a
// service failure, its service error is logged last.
void ExtensionMethods::LogAll(const std::exception_ptr& exception)
{
    if (!exception) {
        return;
    }
    Logger::LogException(exception);
    // The chain of nested exceptions, outermost first.
    std::vector<std::exception_ptr> chain;
    for (std::exception_ptr current = exception; current;) {
        try {
            std::rethrow_exception(current);
        } catch (const std::nested_exception& nested) {
            // Null when the exception was thrown with nothing nested in it, which ends the loop
            // just as an exception of any other type does.
            current = nested.nested_ptr();
            if (current) {
                chain.push_back(current);
            }
        } catch (...) {
            current = nullptr;
        }
    }
    if (!chain.empty()) {
        Logger::LogException(chain.back());
        if (chain.size() > 1) {
            Logger::LogException(chain.front());
        }
    }
    try {
        std::rethrow_exception(exception);
    } catch (const HostedServiceFailure& failure) {
        LogAll(failure.ServiceError());
    } catch (const DatabaseFailure& failure) {
        LogAll(failure.ServiceError());
    } catch (...) {
        // Other exceptions carry no service error.
        return;
    }
}

namespace {

constexpr int MIN_POINT = 1;
constexpr int MAX_POINT = 24;
constexpr const char* SOURCE_KEY = "1";
constexpr const char* DEST_KEY = "2";
constexpr std::string_view POINT_PREFIX = "h#";

// Each end allows one off-board kind: the bar for a source, the tray for a destination. The other
// one, or a point outside 1 to 24, throws. Point 13 is written as "h#13".
std::string WriteEnd(const ExtensionMethods::MoveEnd& end, ExtensionMethods::MoveEnd::Kind offBoardKind,
    const char* offBoardText)
{
    if (end.kind == offBoardKind) {
        return offBoardText;
    }
    if (end.kind != ExtensionMethods::MoveEnd::Kind::Point || end.homeNumber < MIN_POINT
        || end.homeNumber > MAX_POINT) {
        throw std::invalid_argument(fmt::format("A move cannot be written with point {}", end.homeNumber));
    }
    return fmt::format("{}{}", POINT_PREFIX, end.homeNumber);
}

// Reads one end; `offBoardText` ("d" or "e") stands for `offBoardLocation`.
void ReadEnd(const json& data, const char* key, std::string_view offBoardText, int offBoardLocation,
    int& location, int& number)
{
    const auto found = data.find(key);
    if (found == data.end()) {
        throw std::invalid_argument(fmt::format("Malformed move: no \"{}\"", key));
    }
    // A value that is not a string is compared through its JSON text, so a number 5 is read as
    // "5".
    const std::string text = found->is_string() ? found->get<std::string>() : found->dump();
    if (text == offBoardText) {
        location = offBoardLocation;
        return;
    }
    // Text that is neither the off-board mark nor begins with "h" is accepted and leaves location
    // and number as the caller set them.
    if (text.empty() || text[0] != 'h') {
        return;
    }
    // "h#24" gives 24. "h5" lacks the full prefix and "h#25" is out of range, so both are refused
    // as malformed.
    const auto point = text.starts_with(POINT_PREFIX) ? ExtensionMethods::ParseInvariantLong(text.substr(2))
                                                      : std::nullopt;
    if (!point || *point < MIN_POINT || *point > MAX_POINT) {
        throw std::invalid_argument(fmt::format("Malformed move: \"{}\" under \"{}\"", text, key));
    }
    location = RemoteSide::RemoteMove::LOCATION_HOME;
    number = static_cast<int>(*point);
}

} // namespace

void ExtensionMethods::WriteTo(const WireMove& record, json& data)
{
    // Null is allowed because the first write by key turns a null JSON value into an object.
    if (!data.is_object() && !data.is_null()) {
        throw std::invalid_argument("A move is written into a map");
    }
    if (data.contains(SOURCE_KEY) || data.contains(DEST_KEY)) {
        throw std::invalid_argument("The map already holds a move");
    }
    // Both texts are built before the first write, so an end that cannot be written throws and
    // leaves the map as it was.
    std::string source = WriteEnd(record.source, MoveEnd::Kind::Bar, "d");
    std::string dest = WriteEnd(record.dest, MoveEnd::Kind::Tray, "e");
    data[SOURCE_KEY] = std::move(source);
    data[DEST_KEY] = std::move(dest);
}

// The counterpart of WriteTo: both keys must be present, and keys other than these two are
// ignored. An off-board end sets only its location; its number keeps the default of RemoteMove.
RemoteSide::RemoteMove ExtensionMethods::DeserializeMoveRecord(const json& data)
{
    if (!data.is_object()) {
        throw std::invalid_argument("Malformed move: not a map");
    }
    RemoteSide::RemoteMove move;
    ReadEnd(
        data, SOURCE_KEY, "d", RemoteSide::RemoteMove::LOCATION_DEAD, move.srcLocation, move.sourceNumber);
    ReadEnd(data, DEST_KEY, "e", RemoteSide::RemoteMove::LOCATION_EATEN, move.destLocation, move.destNumber);
    return move;
}
