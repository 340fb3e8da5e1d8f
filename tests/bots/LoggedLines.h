// The lines the bot code logs, with logging switched on while the capture lives.
#pragma once

#include "core/Logger.h"
#include "platform/engine/LogCapture.h"

namespace bots::test {

class LoggedLines {
public:
    LoggedLines() { Logger::LOG_ENABLED = true; }
    ~LoggedLines() { Logger::LOG_ENABLED = false; }
    LoggedLines(const LoggedLines&) = delete;
    LoggedLines& operator=(const LoggedLines&) = delete;

    bool ContainsError(std::string_view text) const
    {
        return capture.Contains(engine::LogLevel::Error, text);
    }
    std::size_t Errors() const { return capture.Count(engine::LogLevel::Error); }

private:
    engine::LogCapture capture;
};

} // namespace bots::test
