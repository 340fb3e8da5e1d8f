// Collects log lines while it lives, for tests that check what was logged.
//
//     engine::LogCapture log;
//     RunTheThing();
//     EXPECT_TRUE(log.Contains("set aside"));
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"

namespace engine {

class LogCapture {
public:
    // quiet keeps the lines off stderr while the capture lives.
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::pair<LogLevel, std::string>> Lines() const;
    // Whether some line contains text (and has the level, when given).
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    std::size_t Count(LogLevel level) const;

private:
    mutable std::mutex mutex;
    std::vector<std::pair<LogLevel, std::string>> lines;
    int sink;
    bool quiet;
};

} // namespace engine
