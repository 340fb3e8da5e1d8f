// The error of a database node that does not make its record: the node is not
// a map, a key the record requires is missing, or a value is of the wrong kind.
// Snapshot readers raise it to their caller, which treats the load as failed
// and keeps the records it had.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace DatabaseEntities {

class RecordFormatError : public std::runtime_error {
public:
    // keys: the bad keys in reading order; none when the node itself is not a map.
    RecordFormatError(std::string record, std::vector<std::string> keys, const std::string& problem)
        : std::runtime_error(record + ": " + problem)
        , record(std::move(record))
        , keys(std::move(keys))
    {
    }

    // "profile", "stat", "board", "ownedDice", "dice <id>".
    const std::string& Record() const { return record; }
    const std::vector<std::string>& Keys() const { return keys; }

private:
    std::string record;
    std::vector<std::string> keys;
};

} // namespace DatabaseEntities
