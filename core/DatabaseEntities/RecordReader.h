// Reads the fields of one database record from its key/value map. Each missing
// required key and each value of the wrong kind (optional keys included) is
// logged as an inconsistency; once every field is read, ThrowIfFaulty raises
// them together as a RecordFormatError. Absent optional keys keep the fallback.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/DataSnapshot.h"

namespace DatabaseEntities {

enum class Need { Required, Optional };

class RecordReader {
public:
    // map is the record's node; anything but an object (an absent node
    // included) is logged and raised at once.
    RecordReader(const nlohmann::json& map, std::string_view recordName);

    // Any numeric or numeric-text value, converted to a whole number.
    std::int32_t Integer(std::string_view key, Need need, std::int32_t fallback = 0);
    std::int64_t Long(std::string_view key, Need need, std::int64_t fallback = 0);
    // Only a value stored as a whole number; a real or a text is a fault.
    std::int64_t StoredLong(std::string_view key, Need need);
    // The value's text form (numbers and bools included).
    std::string Text(std::string_view key, Need need, std::string fallback = {});
    // Only a text value.
    std::string String(std::string_view key, Need need);

    // The snapshot's value as a key/value map, kinds kept (integers stay integers).
    static nlohmann::json MapOf(const backend::DataSnapshot& snapshot);
    // The same with the node key added under "ID", as catalogue and owned-dice
    // records hold it.
    static nlohmann::json MapWithId(const backend::DataSnapshot& snapshot);

    // Raises RecordFormatError when a key was missing though required, of a
    // wrong kind or malformed; the record's constructor calls it last.
    void ThrowIfFaulty() const;

    // Logs one fault of the record and remembers its key.
    void Fault(std::string_view key, std::string_view problem);

private:
    // The value under key, or null when absent (a fault when required).
    const nlohmann::json* Find(std::string_view key, Need need);

    const nlohmann::json& map;
    std::string recordName;
    std::vector<std::string> faultyKeys;
};

} // namespace DatabaseEntities
