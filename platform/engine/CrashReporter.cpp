// The crash-report stand-in: memory plus an append-only file.
#include "platform/engine/CrashReporter.h"

#include <system_error>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

// Keeps each record on one line of the file.
std::string OneLine(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c == '\n') {
            result += "\\n";
        } else if (c == '\r') {
            result += "\\r";
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

CrashReporter::CrashReporter(std::filesystem::path file)
    : file(std::move(file))
{
}

CrashReporter& CrashReporter::Get()
{
    return Engine::Instance().GetCrashReporter();
}

void CrashReporter::Log(std::string_view line)
{
    const std::lock_guard lock(mutex);
    lines.emplace_back(line);
    // Each call adds a single line, so dropping the oldest one is enough to return to MAX_LINES.
    if (lines.size() > MAX_LINES) {
        lines.pop_front();
    }
    Append("log", line);
}

void CrashReporter::SetCustomKey(std::string_view key, std::string_view value)
{
    const std::lock_guard lock(mutex);
    keys.insert_or_assign(std::string(key), std::string(value));
    // The map holds just the latest value, while the file gets a line for each assignment, such as
    // "key CurrentScene=MainScene".
    Append("key", std::string(key) + "=" + std::string(value));
}

void CrashReporter::SetUserId(std::string_view id)
{
    const std::lock_guard lock(mutex);
    userId = id;
    Append("user", id);
}

std::vector<std::string> CrashReporter::Lines() const
{
    const std::lock_guard lock(mutex);
    // Returns a copy made under the lock, so the caller can walk it while other threads go on
    // logging.
    return { lines.begin(), lines.end() };
}

std::optional<std::string> CrashReporter::CustomKey(std::string_view key) const
{
    const std::lock_guard lock(mutex);
    const auto it = keys.find(key);
    if (it == keys.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::string CrashReporter::UserId() const
{
    const std::lock_guard lock(mutex);
    return userId;
}

bool CrashReporter::OpenFile()
{
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    fileBytes = std::filesystem::file_size(file, error);
    // A file that does not exist yet has no size, and file_size then returns the largest possible
    // value. Without the reset, Append would take the new file for a full one.
    if (error) {
        fileBytes = 0;
    }
    out.open(file, std::ios::app);
    return out.is_open();
}

// Takes no lock itself: the callers already hold the mutex, which is not recursive. Holding it
// across both steps also keeps memory and file in the same order.
void CrashReporter::Append(std::string_view kind, std::string_view text)
{
    if (fileFailed) {
        return;
    }
    bool open = out.is_open() || OpenFile();
    // The size is checked before writing, so a file can pass the limit by its last line: at
    // 1048575 bytes one more line still goes in, and the next starts a new file. The rename
    // replaces an earlier ".1", so at most one older file is kept.
    if (open && fileBytes >= MAX_FILE_BYTES) {
        out.close();
        std::error_code error;
        std::filesystem::rename(file, file.string() + ".1", error);
        open = OpenFile();
    }
    if (open) {
        const std::string line = std::string(kind) + ' ' + OneLine(text) + '\n';
        // Flushed at once, so the lines before a crash are in the file.
        out << line << std::flush;
        fileBytes += line.size();
    }
    // The stream is tested after the flush, so a failed write, such as on a full disk, counts just
    // like a failed open.
    if (!open || !out) {
        // Reported once; the report goes on in memory.
        fileFailed = true;
        engine::Log::Warning(
            "CrashReporter: cannot write " + file.string() + "; keeping reports in memory only");
    }
}

} // namespace engine
