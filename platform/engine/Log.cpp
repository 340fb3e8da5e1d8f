// The console log, its sinks, the main-thread flag and the callback boundary.
#include "platform/engine/Log.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {

// One process-wide state holds the sinks, the console switch and the main thread's id. Every kind
// of line ends in Write, which prints under the lock and then calls the sinks outside it. The
// mutex guards the sink map and keeps printed lines whole, while the two atomics can be set
// without it.
struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    std::atomic<bool> console{ true };
    std::atomic<std::thread::id> mainThread{ std::this_thread::get_id() };
};

LogState& State()
{
    // Built on first use, so logging works even during static initialisation; the thread that gets
    // here first is taken as the main thread until SetMainThread is called.
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    case LogLevel::Exception:
        return "exception";
    }
    return "?";
}

} // namespace

void Log::Write(LogLevel level, std::string_view line)
{
    auto& state = State();
    const std::string text(line);
    std::map<int, Sink> sinks;
    {
        const std::lock_guard lock(state.mutex);
        if (state.console) {
            std::fprintf(stderr, "[%s] %s\n", LevelName(level), text.c_str());
        }
        // Calling copies after the lock is released lets a sink log, or add and remove sinks,
        // without deadlocking on the mutex. A sink removed meanwhile by another thread can still
        // get this line.
        sinks = state.sinks;
    }
    for (auto& [id, sink] : sinks) {
        sink(level, text);
    }
}

void Log::Info(std::string_view line)
{
    Write(LogLevel::Info, line);
}
void Log::Warning(std::string_view line)
{
    Write(LogLevel::Warning, line);
}
void Log::Error(std::string_view line)
{
    Write(LogLevel::Error, line);
}

void Log::Exception(const std::exception& error, std::string_view context)
{
    std::string text(context);
    if (!text.empty()) {
        text += ": ";
    }
    text += error.what();
    Write(LogLevel::Exception, text);
}

int Log::AddSink(Sink sink)
{
    auto& state = State();
    const std::lock_guard lock(state.mutex);
    const int id = state.nextId++;
    // Ids only grow and the map is sorted by them, so sinks are called in the order added.
    state.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id)
{
    auto& state = State();
    const std::lock_guard lock(state.mutex);
    state.sinks.erase(id);
}

void Log::SetConsoleEnabled(bool enabled)
{
    State().console = enabled;
}

bool Log::IsMainThread()
{
    return State().mainThread.load() == std::this_thread::get_id();
}

void Log::SetMainThread(std::thread::id id)
{
    State().mainThread = id;
}

bool RunGuarded(std::string_view context, const std::function<void()>& body)
{
    // The view is turned into text only if body throws. An empty body throws too, so it is logged
    // and gives false.
    return RunGuardedDescribed([&] { return context; }, body);
}

} // namespace engine
