// A path with "*" segments that match any one key ("matches/*/roll/c"), for
// choosing the writes a server trigger reacts to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/realtime/Path.h"

namespace server {

class PathPattern {
public:
    // Throws InvalidInput when a segment other than "*" is not a valid key.
    explicit PathPattern(std::string_view text);

    std::size_t Size() const { return segments.size(); }
    // Whether the first n segments of the pattern match the first n of path.
    bool MatchesPrefix(const realtime::Path& path, std::size_t n) const;
    bool IsWildcard(std::size_t index) const { return segments[index] == "*"; }
    const std::string& Segment(std::size_t index) const { return segments[index]; }

private:
    std::vector<std::string> segments;
};

} // namespace server
