// Collects the engine log lines written while it lives, for tests that check
// what was logged; console output is turned off meanwhile.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

class LogCapture {
public:
    LogCapture()
    {
        engine::Log::SetConsoleEnabled(false);
        sinkId = engine::Log::AddSink(
            [this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture()
    {
        engine::Log::RemoveSink(sinkId);
        engine::Log::SetConsoleEnabled(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(const std::string& part) const
    {
        return std::any_of(lines.begin(), lines.end(),
            [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    std::vector<std::string> lines;

private:
    int sinkId = 0;
};
