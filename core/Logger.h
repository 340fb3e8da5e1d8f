// The single entry point for diagnostic lines. Ordinary lines reach the engine's
// console (and the developer's on-screen label) only while LOG_ENABLED is on;
// inconsistencies always reach the crash reporter, with the match state.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

class Logger {
public:
    // The on-screen log label of developer builds, as the UI provides it.
    class Label {
    public:
        virtual ~Label() = default;
        virtual bool IsActiveInHierarchy() const = 0;
        virtual std::string GetText() const = 0;
        virtual void SetText(std::string text) = 0;
    };

    // Master switch for console output; off in the shipped configuration.
    static inline std::atomic<bool> LOG_ENABLED{ false };

    // Shows every Log line, newest first, while its object exists and is active.
    // Only touched on the engine's main thread: lines from other threads go to
    // the console alone.
    static inline std::weak_ptr<Label> logText;

    static void Log(std::string_view message);
    static void Log(const char* message);
    static void LogWarning(std::string_view message);
    static void LogWarning(const char* message);
    static void LogError(std::string_view message);
    static void LogError(const char* message);
    static void LogException(const std::exception& exception);
    static void LogException(const std::exception_ptr& exception);

    // Whatever LOG_ENABLED says: "InconsistencyDetected: " and the message go to
    // the console (when on) and to the crash-report log, and "GameState" is set
    // from the current match when there is one.
    static void LogInconsistency(std::string_view message);
    static void LogInconsistency(const char* message);
};
