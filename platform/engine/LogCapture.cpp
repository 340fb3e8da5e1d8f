// Collects log lines for tests.
#include "platform/engine/LogCapture.h"

#include <algorithm>

namespace engine {

// Registers a sink that appends each logged line to a list, and removes it on destruction. The
// sink holds a pointer to this object, so the object must stay at one address. One mutex guards
// the list for both the sink and the queries.
LogCapture::LogCapture(bool quiet)
    : sink(Log::AddSink([this](LogLevel level, const std::string& line) {
        // Log calls sinks outside its own lock, so two threads can arrive here at once.
        const std::lock_guard lock(mutex);
        lines.emplace_back(level, line);
    }))
    , quiet(quiet)
{
    if (quiet) {
        Log::SetConsoleEnabled(false);
    }
}

LogCapture::~LogCapture()
{
    Log::RemoveSink(sink);
    if (quiet) {
        Log::SetConsoleEnabled(true);
    }
}

std::vector<std::pair<LogLevel, std::string>> LogCapture::Lines() const
{
    const std::lock_guard lock(mutex);
    // Returns a copy made under the lock, so the caller can walk it while other threads go on
    // logging.
    return lines;
}

bool LogCapture::Contains(std::string_view text) const
{
    const std::lock_guard lock(mutex);
    return std::any_of(lines.begin(), lines.end(),
        [&](const auto& line) { return line.second.find(text) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const
{
    const std::lock_guard lock(mutex);
    return std::any_of(lines.begin(), lines.end(),
        [&](const auto& line) { return line.first == level && line.second.find(text) != std::string::npos; });
}

std::size_t LogCapture::Count(LogLevel level) const
{
    const std::lock_guard lock(mutex);
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.first == level; }));
}

} // namespace engine
