// Segment checks shared by the file store and the bundle folder.
#include "server/files/PathRules.h"

#include <algorithm>
#include <cctype>

namespace server {

bool PathRules::IsValidSegment(std::string_view segment)
{
    if (segment.empty() || segment.size() > MAX_SEGMENT || segment == "." || segment == "..") {
        return false;
    }
    return std::all_of(segment.begin(), segment.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

std::vector<std::string> PathRules::Split(std::string_view path)
{
    std::vector<std::string> segments;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const auto segment = path.substr(start, i - start);
            if (!IsValidSegment(segment) || segments.size() == MAX_SEGMENTS) {
                return {};
            }
            segments.emplace_back(segment);
            start = i + 1;
        }
    }
    return segments;
}

bool PathRules::IsValidUid(std::string_view uid)
{
    return !uid.empty() && uid.size() <= MAX_SEGMENT && std::all_of(uid.begin(), uid.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
    });
}

} // namespace server
