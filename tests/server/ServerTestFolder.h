// A fresh temporary folder for one test's server data, removed afterwards.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace server::testing {

// Owns a randomly named folder from construction to destruction; declare it before whatever keeps
// files open in it.
class ServerTestFolder {
public:
    ServerTestFolder()
    {
        std::random_device seed;
        path = std::filesystem::temp_directory_path() / ("bg-server-test-" + std::to_string(seed()));
        std::filesystem::create_directories(path);
    }
    ~ServerTestFolder()
    {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // A copy would remove the same folder too.
    ServerTestFolder(const ServerTestFolder&) = delete;
    ServerTestFolder& operator=(const ServerTestFolder&) = delete;

    std::filesystem::path path;
};

} // namespace server::testing
