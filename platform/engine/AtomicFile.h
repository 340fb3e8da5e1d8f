// Whole-file writes that never leave a torn file behind: the text goes to a
// temporary file beside the target, is flushed to disk, and replaces the
// target with a rename. Also the reading and setting aside of such files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
public:
    // Creates the folder when needed. False (and a logged line) on failure; the
    // old file is then untouched.
    static bool Write(const std::filesystem::path& path, std::string_view content);
    // The file's bytes, or none when it is missing or cannot be read.
    static std::optional<std::string> Read(const std::filesystem::path& path);
    // Renames an unusable file out of the way (keeping it for inspection) and
    // returns its new name, or an empty path when that failed.
    static std::filesystem::path SetAside(const std::filesystem::path& path);
};

} // namespace engine
