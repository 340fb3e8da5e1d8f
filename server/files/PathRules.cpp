// Segment checks shared by the file store and the bundle folder.
#include "server/files/PathRules.h"

#include <algorithm>
#include <cctype>

namespace server {

// Decides which outside names may become file paths, first by their text and then by where they
// lead on disk. Split cuts a path and puts each piece through IsValidSegment; ResolveInside takes
// such segments and follows links, which a check of the text cannot see.
bool PathRules::IsValidSegment(std::string_view segment)
{
    if (segment.empty() || segment.size() > MAX_SEGMENT || segment == "." || segment == "..") {
        return false;
    }
    return std::all_of(segment.begin(), segment.end(), [](char c) {
        // The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte can
        // be.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

std::vector<std::string> PathRules::Split(std::string_view path)
{
    std::vector<std::string> segments;
    std::size_t start = 0;
    // Running one step past the end closes the last segment. An empty path, "a//b" and "a/b/" each
    // yield an empty segment and so an empty result, as does a ninth segment.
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

std::optional<std::filesystem::path> PathRules::ResolveInside(
    const std::filesystem::path& folder, const std::vector<std::string>& segments)
{
    std::error_code error;
    const auto root = std::filesystem::canonical(folder, error);
    if (error) {
        return std::nullopt;
    }
    auto file = root;
    for (const auto& segment : segments) {
        file /= segment;
    }
    // A link anywhere on the way (a linked folder too) may lead out: judge where it really ends.
    file = std::filesystem::canonical(file, error);
    if (error || !std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    // Compares whole path components, not characters: with root "/srv/set", the file
    // "/srv/set-old/x" differs at the second component and is refused, though its text begins the
    // same.
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end() || fileAt == file.end()) {
        return std::nullopt;
    }
    return file;
}

} // namespace server
