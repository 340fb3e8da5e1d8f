// Field reader of database records: faults are logged, then raised.
#include "core/DatabaseEntities/RecordReader.h"

#include <optional>
#include <stdexcept>

#include "core/DatabaseEntities/EntityLog.h"
#include "core/DatabaseEntities/RecordFormatError.h"
#include "core/ExtensionMethods.h"
#include "platform/realtime/NodeJson.h"

namespace DatabaseEntities {

namespace {

// Turns a JSON map into typed fields while collecting faults instead of stopping at the first one.
// The constructor rejects a node that is not a map; after that the typed getters look a key up
// through Find, convert the value and, if that fails, record the key through Fault and return a
// fallback. Later fields are therefore still checked, and the caller has to finish with
// ThrowIfFaulty, which alone turns the recorded keys into an exception. The reader keeps a
// reference to the map, so the map must outlive it.
std::string KindName(const nlohmann::json& value)
{
    return value.is_number_integer() ? "integer" : value.is_number_float() ? "real" : value.type_name();
}

// The value's text form: a text as it is, decimal for integers, the shortest
// round-trip form for reals, "true"/"false"; none for maps and lists.
std::optional<std::string> TextForm(const nlohmann::json& value)
{
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_number() || value.is_boolean()) {
        return value.dump();
    }
    return std::nullopt;
}

// A bad value as the log shows it: its JSON, cut short so that a long text
// cannot flood the crash log.
std::string Shown(const nlohmann::json& value)
{
    constexpr std::size_t LONGEST = 40;
    // The replace handler substitutes invalid UTF-8 where the default one would throw, so a text
    // with bad bytes can still be logged.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > LONGEST) {
        text.resize(LONGEST);
        text += "...";
    }
    return text;
}

// ExtensionMethods' conversion, with none for a value that does not convert.
template <class Whole>
std::optional<Whole> Converted(Whole (*convert)(const nlohmann::json&), const nlohmann::json& value)
{
    // Only these two exceptions count as a failed conversion; any other passes through to the
    // reader's caller.
    try {
        return convert(value);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

} // namespace

RecordReader::RecordReader(const nlohmann::json& map, std::string_view recordName)
    : map(map)
    , recordName(recordName)
{
    if (!map.is_object()) {
        const std::string problem = map.is_null() ? "absent" : "not a map but " + KindName(map);
        // this->recordName is the std::string member; the bare name would be the string_view
        // parameter, which cannot be joined with +.
        EntityLog::Inconsistency(this->recordName + ": " + problem);
        throw RecordFormatError(this->recordName, {}, problem);
    }
}

void RecordReader::ThrowIfFaulty() const
{
    if (faultyKeys.empty()) {
        return;
    }
    std::string listed;
    for (const auto& key : faultyKeys) {
        // The separator goes in front of each key but the first, so faults in "hd" and "ws" give
        // "unreadable hd, ws".
        listed += (listed.empty() ? "" : ", ") + key;
    }
    throw RecordFormatError(recordName, faultyKeys, "unreadable " + listed);
}

nlohmann::json RecordReader::MapOf(const backend::DataSnapshot& snapshot)
{
    return realtime::NodeJson::ToJson(snapshot.Node());
}

nlohmann::json RecordReader::MapWithId(const backend::DataSnapshot& snapshot)
{
    auto map = MapOf(snapshot);
    // An absent node must stay null here: indexing a null by key would turn it into a map holding
    // only "ID", and the constructor would no longer report it as absent.
    if (map.is_object()) {
        map["ID"] = snapshot.Key();
    }
    return map;
}

void RecordReader::Fault(std::string_view key, std::string_view problem)
{
    // The problem text goes to the log alone; the exception raised later carries just the keys.
    EntityLog::Inconsistency(recordName + "." + std::string(key) + ": " + std::string(problem));
    faultyKeys.emplace_back(key);
}

const nlohmann::json* RecordReader::Find(std::string_view key, Need need)
{
    const auto found = map.find(key);
    // A stored null counts as missing, so an optional key holding null yields the fallback without
    // a fault. The returned pointer refers into the map itself.
    if (found != map.end() && !found->is_null()) {
        return &*found;
    }
    if (need == Need::Required) {
        Fault(key, "missing");
    }
    return nullptr;
}

std::int32_t RecordReader::Integer(std::string_view key, Need need, std::int32_t fallback)
{
    const auto* value = Find(key, need);
    if (value == nullptr) {
        return fallback;
    }
    const auto converted = Converted(&ExtensionMethods::ToInteger, *value);
    if (!converted) {
        Fault(key, "not a 32-bit whole number: " + Shown(*value));
        return fallback;
    }
    return *converted;
}

std::int64_t RecordReader::Long(std::string_view key, Need need, std::int64_t fallback)
{
    const auto* value = Find(key, need);
    if (value == nullptr) {
        return fallback;
    }
    const auto converted = Converted(&ExtensionMethods::ToLong, *value);
    if (!converted) {
        Fault(key, "not a 64-bit whole number: " + Shown(*value));
        return fallback;
    }
    return *converted;
}

std::int64_t RecordReader::StoredLong(std::string_view key, Need need)
{
    const auto* value = Find(key, need);
    if (value == nullptr) {
        return 0;
    }
    if (!value->is_number_integer()) {
        Fault(key, "stored as " + KindName(*value) + ", not as a whole number");
        return 0;
    }
    // Values above INT64_MAX would turn negative in the signed read below: 9223372036854775807
    // passes, 9223372036854775808 is a fault.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t{ INT64_MAX }) {
        Fault(key, "outside the 64-bit range: " + Shown(*value));
        return 0;
    }
    return value->get<std::int64_t>();
}

std::string RecordReader::Text(std::string_view key, Need need, std::string fallback)
{
    const auto* value = Find(key, need);
    if (value == nullptr) {
        return fallback;
    }
    auto text = TextForm(*value);
    // Only maps and lists end up here; a stored 12 is returned as "12".
    if (!text) {
        Fault(key, "has no text form: " + KindName(*value));
        return fallback;
    }
    return std::move(*text);
}

std::string RecordReader::String(std::string_view key, Need need)
{
    const auto* value = Find(key, need);
    if (value == nullptr) {
        return {};
    }
    if (!value->is_string()) {
        Fault(key, "stored as " + KindName(*value) + ", not as a text");
        return {};
    }
    return value->get<std::string>();
}

} // namespace DatabaseEntities
