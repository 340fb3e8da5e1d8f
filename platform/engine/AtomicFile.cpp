// Whole-file writes through a temporary file, fsync and rename.
#include "platform/engine/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/engine/Log.h"

namespace engine {
namespace {

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd; }
    // Closes now, reporting whether the close itself succeeded.
    bool Close()
    {
        // The descriptor is forgotten even when close fails, so the destructor can't close the
        // same number again after another file may have been given it.
        const int result = ::close(fd);
        fd = -1;
        return result == 0;
    }

private:
    int fd;
};

// One write may take fewer bytes than offered, so the loop drops what was taken and offers the
// rest: with 10 bytes offered and 4 taken, the next call gets the last 6. Empty content succeeds
// without a call.
bool WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            // A signal interrupted the call before any byte was taken, so content is unchanged and
            // the same write is repeated.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Flushes the folder entry, so that the rename itself survives a power loss. This is best effort:
// the new file is already in place, and a failure here does not make Write report false.
void SyncFolder(const std::filesystem::path& folder)
{
    const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) {
        ::fsync(dir.Get());
    }
}

} // namespace

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view content)
{
    // A bare file name has an empty parent path, which could be neither created nor opened, so the
    // current folder stands in.
    const auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const auto temporary = std::filesystem::path(path.string() + ".tmp");
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (file.Get() < 0) {
        Log::Error("Could not write " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    // The bytes must reach the disk before the rename; otherwise a crash could leave the target's
    // name on incomplete content. The first step to fail skips the others.
    if (!WriteAll(file.Get(), content) || ::fsync(file.Get()) != 0 || !file.Close()) {
        Log::Error("Could not write " + path.string() + ": " + std::strerror(errno));
        std::filesystem::remove(temporary, error);
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        Log::Error("Could not replace " + path.string() + ": " + std::strerror(errno));
        std::filesystem::remove(temporary, error);
        return false;
    }
    SyncFolder(folder);
    return true;
}

std::optional<std::string> AtomicFile::Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return content.str();
}

std::filesystem::path AtomicFile::SetAside(const std::filesystem::path& path)
{
    // Takes the first free number, so earlier copies are kept: with -1 and -2 present the file
    // becomes -3. When all 999 are taken the result is an empty path.
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const auto target = std::filesystem::path(path.string() + ".unreadable-" + std::to_string(attempt));
        if (std::filesystem::exists(target)) {
            continue;
        }
        std::error_code error;
        std::filesystem::rename(path, target, error);
        return error ? std::filesystem::path() : target;
    }
    return {};
}

} // namespace engine
