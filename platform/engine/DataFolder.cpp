// The user's data folder.
#include "platform/engine/DataFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

// Picks the data folder from the environment or the running engine, and creates it on request.
// Ensure logs a failure and returns false, while Prepare hands the reason back to its caller and
// also proves the folder by writing a file.
constexpr const char* APP_FOLDER = "backgammon";

} // namespace

std::filesystem::path DataFolder::Default()
{
    // A relative value is passed over: with XDG_DATA_HOME=data and HOME=/home/user the result is
    // /home/user/.local/share/backgammon.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / APP_FOLDER;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / APP_FOLDER;
    }
    return std::filesystem::current_path() / ".backgammon";
}

std::filesystem::path DataFolder::Current()
{
    return Engine::HasInstance() ? Engine::Instance().DataFolder() : Default();
}

bool DataFolder::Ensure(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        Log::Error("Could not create the data folder " + folder.string() + ": " + error.message());
        return false;
    }
    return true;
}

std::optional<std::string> DataFolder::Prepare(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return "cannot create it: " + error.message();
    }
    // Permissions alone do not tell (a read-only mount, another user's folder): try a write.
    const auto probe = folder / (".write-check-" + std::to_string(::getpid()));
    // The process id in the name keeps two running programs off each other's probe, and O_TRUNC
    // accepts one left by an earlier run.
    const int file = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) {
        return "cannot write in it: " + std::string(std::strerror(errno));
    }
    ::close(file);
    // A failed removal is ignored, since the write has already succeeded.
    std::filesystem::remove(probe, error);
    return std::nullopt;
}

} // namespace engine
