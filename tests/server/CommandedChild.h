// A child process of the test program that says "ready" once it has started,
// then obeys one JSON command per input line and answers each with one line
// "answer <json>". The last answer is kept in `state`.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"
#include "server/ChildProcess.h"

namespace server::testing {

class CommandedChild {
public:
    using json = nlohmann::json;

    // variables as for ChildProcess; a child that is not ready within startLimit fails the test.
    CommandedChild(const ChildProcess::Variables& variables, std::chrono::seconds startLimit,
        std::chrono::seconds answerLimit = std::chrono::seconds(120))
        : process(variables)
        , answerLimit(answerLimit)
    {
        if (!process.ReadValue("ready", startLimit).has_value()) {
            ADD_FAILURE() << "the child process did not start";
        }
    }

    void Send(const json& command) { process.WriteLine(command.dump()); }
    // The next answer; {"error": "no answer"} when none came in time.
    const json& Receive()
    {
        const auto answer = process.ReadValue("answer", answerLimit);
        state = answer ? json::parse(*answer, nullptr, false) : json{ { "error", "no answer" } };
        return state;
    }
    const json& Command(const json& command)
    {
        Send(command);
        return Receive();
    }
    bool Has(const char* key) const { return state.contains(key) && !state[key].is_null(); }

    ChildProcess process;
    json state = json::object();

private:
    std::chrono::seconds answerLimit;
};

// In the child: its log goes only to file (the standard output carries the
// answers), for a failing test to be read afterwards.
inline void LogOnlyInto(const std::filesystem::path& file, std::ios::openmode mode = std::ios::out)
{
    engine::Log::SetConsoleEnabled(false);
    std::filesystem::create_directories(file.parent_path());
    auto log = std::make_shared<std::ofstream>(file, mode);
    engine::Log::AddSink(
        [log](engine::LogLevel, const std::string& line) { *log << line << '\n' << std::flush; });
}

// A failed test's child logs (name, file) go to the build folder's device-logs/,
// named after the test.
inline void KeepChildLogs(const std::vector<std::pair<std::string, std::filesystem::path>>& logs)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto into = std::filesystem::path(BG_SCREENSHOT_DIR).parent_path() / "device-logs";
    std::error_code ignored;
    std::filesystem::create_directories(into, ignored);
    for (const auto& [name, file] : logs) {
        std::filesystem::copy_file(file, into / (std::string(test->name()) + "-" + name + ".log"),
            std::filesystem::copy_options::overwrite_existing, ignored);
    }
    std::printf("child logs in %s\n", into.string().c_str());
}

} // namespace server::testing
