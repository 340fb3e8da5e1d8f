// The keys a record could not read from its snapshot. It tells how a record was
// read, not what it holds, so it never makes two records unequal.
#pragma once

#include <string>
#include <vector>

namespace DatabaseEntities {

class ReadFaults {
public:
    ReadFaults() = default;
    explicit ReadFaults(std::vector<std::string> keys)
        : keys(std::move(keys))
    {
    }

    // True when every required key was there with a value of the right kind.
    bool IsComplete() const { return keys.empty(); }
    const std::vector<std::string>& Keys() const { return keys; }

    bool operator==(const ReadFaults&) const { return true; }

private:
    std::vector<std::string> keys;
};

} // namespace DatabaseEntities
