// Console lines through the engine's log; inconsistencies to the crash reporter.
#include "core/Logger.h"

#include <string>

#include "core/CoreHooks.h"
#include "platform/engine/CrashReporter.h"
#include "platform/engine/Log.h"
#include "platform/ui/core/Label.h"

namespace {

// Console lines pass one switch, and Log also mirrors its line to an on-screen label. The
// overloads for C strings and exceptions reduce their input to the same few engine calls.
// LogInconsistency goes round the switch for the crash reporter, while its console copy still
// obeys it.
bool Enabled()
{
    // Relaxed order is enough, since no other data is published through this flag.
    return Logger::LOG_ENABLED.load(std::memory_order_relaxed);
}

// The result is a view into the argument and lives no longer than its text; all-blank input gives
// an empty view.
std::string_view Trim(std::string_view text)
{
    constexpr std::string_view WHITE_SPACE = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(WHITE_SPACE);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(WHITE_SPACE);
    return text.substr(first, last - first + 1);
}

void ShowOnLabel(std::string_view message)
{
    // This test must come before the label handle is read, because that handle belongs to the main
    // thread.
    if (!engine::Log::IsMainThread()) {
        return;
    }
    ui::Label* const label = Logger::logText.Get();
    if (label == nullptr || !label->Object().IsActiveInHierarchy()) {
        return;
    }
    std::string text(message);
    text += '\n';
    text += label->Text();
    // Trimming drops the newline left at the end when the label was empty.
    label->SetText(std::string(Trim(text)));
}

} // namespace

void Logger::Log(std::string_view message)
{
    if (!Enabled()) {
        return;
    }
    engine::Log::Info(message);
    ShowOnLabel(message);
}

void Logger::Log(const char* message)
{
    // Building a string_view from a null pointer is undefined, so null is dropped first.
    if (message != nullptr) {
        Log(std::string_view(message));
    }
}

void Logger::LogWarning(std::string_view message)
{
    if (Enabled()) {
        engine::Log::Warning(message);
    }
}

void Logger::LogWarning(const char* message)
{
    if (message != nullptr) {
        LogWarning(std::string_view(message));
    }
}

void Logger::LogError(std::string_view message)
{
    if (Enabled()) {
        engine::Log::Error(message);
    }
}

void Logger::LogError(const char* message)
{
    if (message != nullptr) {
        LogError(std::string_view(message));
    }
}

void Logger::LogException(const std::exception& exception)
{
    if (Enabled()) {
        engine::Log::Exception(exception);
    }
}

void Logger::LogException(const std::exception_ptr& exception)
{
    if (!exception || !Enabled()) {
        return;
    }
    try {
        // An exception_ptr can only be inspected by rethrowing it; a null one was turned away
        // above because rethrowing it is undefined.
        std::rethrow_exception(exception);
    } catch (const std::exception& error) {
        engine::Log::Exception(error);
    } catch (...) {
        engine::Log::Write(engine::LogLevel::Exception, "unknown exception");
    }
}

void Logger::LogInconsistency(std::string_view message)
{
    const std::string line = "InconsistencyDetected: " + std::string(message);
    LogError(line);
    // Without a current match the key keeps its previous value.
    if (const auto finished = CoreHooks::CurrentMatchFinished()) {
        engine::CrashReporter::Get().SetCustomKey(
            GAME_STATE_KEY, *finished ? GAME_STATE_FINISHED : GAME_STATE_PLAYING);
    }
    engine::CrashReporter::Get().Log(line);
}

void Logger::LogInconsistency(const char* message)
{
    // Unlike the other C-string overloads, null is still reported, with an empty message.
    LogInconsistency(std::string_view(message != nullptr ? message : ""));
}
