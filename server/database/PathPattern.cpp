// Path patterns with wildcard segments.
#include "server/database/PathPattern.h"

namespace server {

PathPattern::PathPattern(std::string_view text)
{
    std::size_t start = 0;
    // Empty text gives no segments, which is the root. After a trailing slash, start equals the
    // size and one more pass runs: "a/" checks "a", then an empty segment.
    while (start <= text.size() && !text.empty()) {
        const std::size_t slash = text.find('/', start);
        const auto segment = text.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (segment != "*") {
            realtime::Path::ValidateKey(segment);
        }
        segments.emplace_back(segment);
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
}

bool PathPattern::MatchesPrefix(const realtime::Path& path, std::size_t n) const
{
    // An n longer than either side is no match, which also keeps the loop in range; n = 0 matches
    // any path.
    if (n > segments.size() || n > path.Size()) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (segments[i] != "*" && segments[i] != path.Segments()[i]) {
            return false;
        }
    }
    return true;
}

} // namespace server
