// The crash-report stand-in: memory plus an append-only file.
#include "platform/engine/CrashReporter.h"

#include <fstream>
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
    if (lines.size() > MAX_LINES) {
        lines.pop_front();
    }
    Append("log", line);
}

void CrashReporter::SetCustomKey(std::string_view key, std::string_view value)
{
    const std::lock_guard lock(mutex);
    keys.insert_or_assign(std::string(key), std::string(value));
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

void CrashReporter::Append(std::string_view kind, std::string_view text)
{
    if (fileFailed) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (std::filesystem::file_size(file, error) >= MAX_FILE_BYTES && !error) {
        std::filesystem::rename(file, file.string() + ".1", error);
    }
    std::ofstream out(file, std::ios::app);
    out << kind << ' ' << OneLine(text) << '\n';
    if (!out) {
        // Reported once; the report goes on in memory.
        fileFailed = true;
        engine::Log::Warning(
            "CrashReporter: cannot write " + file.string() + "; keeping reports in memory only");
    }
}

} // namespace engine
