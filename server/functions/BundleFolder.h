// The asset bundles a server serves come from its bundle folder: the manifest
// "Android/Android" and the bundles beside it. A folder without a set gets the
// set the build made (the boards' generated art); a set the server put there
// itself follows the build's set when that changes; a set an operator put
// there instead is never touched.
#pragma once

#include <filesystem>
#include <string_view>

namespace server {

class BundleFolder {
public:
    // The folder under the bundle folder that holds one platform's set.
    static constexpr std::string_view PLATFORM = "Android";
    // A copy of the manifest the server installed, beside the platform folder:
    // while the folder's manifest equals it, the set is the server's own.
    static constexpr std::string_view INSTALLED_MARK = "installed-manifest";

    enum class Outcome { Installed, Updated, Current, OperatorsSet, NoShippedSet, Failed };

    // Brings the folder's set in line with the shipped one (a folder laid out
    // the same way) as the rules above say. Logs what it did; never throws.
    static Outcome Install(const std::filesystem::path& folder, const std::filesystem::path& shipped);
};

} // namespace server
