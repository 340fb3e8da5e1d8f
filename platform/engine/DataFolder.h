// The user's data folder, where the game keeps its preferences, crash reports
// and (in the embedded server) its database: $XDG_DATA_HOME/backgammon, else
// ~/.local/share/backgammon. A running engine may be given another one. The
// programs check theirs before they start, so a folder they cannot use is
// reported in one line rather than by a failure deep inside a later write.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class DataFolder {
public:
    // From the environment; falls back to the working directory's
    // ".backgammon" when neither XDG_DATA_HOME nor HOME is set.
    static std::filesystem::path Default();
    // The running engine's folder, else Default().
    static std::filesystem::path Current();
    // Creates the folder when missing; false (and a logged line) on failure.
    static bool Ensure(const std::filesystem::path& folder);
    // Creates the folder when missing and checks that a file can be written
    // in it. None when the folder can be used, else why not, with the
    // system's reason ("cannot create it: Permission denied").
    static std::optional<std::string> Prepare(const std::filesystem::path& folder);
};

} // namespace engine
