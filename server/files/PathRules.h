// Checks of path segments that come from outside (file-store paths, bundle
// names): allowed characters, a length cap, no empty, "." or ".." segment.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class PathRules {
public:
    static constexpr std::size_t MAX_SEGMENT = 128;
    static constexpr std::size_t MAX_SEGMENTS = 8;

    static bool IsValidSegment(std::string_view segment);
    // The segments of a "/"-separated path, or empty when any segment is invalid.
    static std::vector<std::string> Split(std::string_view path);
    // User ids are letters and digits only.
    static bool IsValidUid(std::string_view uid);
    // The regular file that segments name below folder, with every link on the way
    // resolved; empty when there is none or it lies outside the folder.
    static std::optional<std::filesystem::path> ResolveInside(
        const std::filesystem::path& folder, const std::vector<std::string>& segments);
};

} // namespace server
