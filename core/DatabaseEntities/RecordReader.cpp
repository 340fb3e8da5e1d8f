// Field reader of database records, with logged faults.
#include "core/DatabaseEntities/RecordReader.h"

#include "core/DatabaseEntities/EntityLog.h"
#include "core/DatabaseEntities/RecordValue.h"

namespace DatabaseEntities {

RecordReader::RecordReader(const nlohmann::json& map, std::string_view recordName)
    : map(map)
    , recordName(recordName)
{
    if (!map.is_object() && !map.is_null()) {
        Fault("", "not a map but " + RecordValue::KindName(map));
    }
}

void RecordReader::Fault(std::string_view key, std::string_view problem)
{
    EntityLog::Inconsistency(
        recordName + (key.empty() ? "" : "." + std::string(key)) + ": " + std::string(problem));
    faultyKeys.emplace_back(key);
}

const nlohmann::json* RecordReader::Find(std::string_view key, Need need)
{
    if (map.is_object()) {
        const auto found = map.find(key);
        if (found != map.end() && !found->is_null()) {
            return &*found;
        }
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
    const auto converted = RecordValue::ToInt32(*value);
    if (!converted) {
        Fault(key, "not a 32-bit whole number: " + value->dump());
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
    const auto converted = RecordValue::ToInt64(*value);
    if (!converted) {
        Fault(key, "not a 64-bit whole number: " + value->dump());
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
        Fault(key, "stored as " + RecordValue::KindName(*value) + ", not as a whole number");
        return 0;
    }
    const auto converted = RecordValue::ToInt64(*value);
    if (!converted) {
        Fault(key, "outside the 64-bit range: " + value->dump());
        return 0;
    }
    return *converted;
}

std::string RecordReader::Text(std::string_view key, Need need, std::string fallback)
{
    const auto* value = Find(key, need);
    if (value == nullptr) {
        return fallback;
    }
    auto text = RecordValue::TextForm(*value);
    if (!text) {
        Fault(key, "has no text form: " + RecordValue::KindName(*value));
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
        Fault(key, "stored as " + RecordValue::KindName(*value) + ", not as a text");
        return {};
    }
    return value->get<std::string>();
}

} // namespace DatabaseEntities
