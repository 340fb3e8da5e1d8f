// The engine's console log: info, warning, error and exception lines, written
// to stderr and to any sinks added (tests capture lines through a sink).
// Thread-safe. RunGuarded is the callback boundary every engine callback uses.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    static void Exception(const std::exception& error, std::string_view context = {});

    static void Write(LogLevel level, std::string_view line);

    // Returns an id to remove the sink with.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // Whether lines also go to stderr (on by default; tests may turn it off).
    static void SetConsoleEnabled(bool enabled);

    // Whether the caller runs on the engine's main thread (the thread that
    // started the engine; before that, the first thread that asked). Sinks use
    // it to keep lines from other threads off the screen.
    static bool IsMainThread();
    static void SetMainThread(std::thread::id id);
};

// Runs body; an exception it throws ends only that call, is logged with the
// context, and does not reach the caller. Returns false when body threw.
bool RunGuarded(std::string_view context, const std::function<void()>& body);

// The same boundary for hot paths: describe() builds the context only when body
// throws, so a call that succeeds costs no string.
template <class Describe, class Body> bool RunGuardedDescribed(const Describe& describe, Body&& body)
{
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        Log::Exception(error, describe());
    } catch (...) {
        Log::Write(LogLevel::Exception, std::string(describe()) + ": unknown exception");
    }
    return false;
}

} // namespace engine
