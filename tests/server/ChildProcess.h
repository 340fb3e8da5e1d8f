// This program started again as a child process, told apart by an environment
// variable, its standard input and output on pipes: for a server that needs
// process limits of its own (tests and benchmarks of descriptor use). Closing
// the child's input tells it to stop.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/Server.h"
#include "server/ServerConfig.h"

extern char** environ;

namespace server::testing {

class ChildProcess {
public:
    using Variables = std::vector<std::pair<std::string, std::string>>;

    // variables are set in the child's environment (the first one marks it as the child).
    explicit ChildProcess(const Variables& variables)
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
            throw std::runtime_error("no pipes for the child process");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        // The child keeps nothing else of the parent's: another child's input pipe held open
        // would keep that child from ever seeing its end, and a copy of the test server's
        // listening socket would keep its port from being bound again after a restart.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        std::vector<std::string> entries;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text(*entry);
            const bool replaced = std::any_of(variables.begin(), variables.end(),
                [&](const auto& variable) { return text.starts_with(variable.first + "="); });
            if (!replaced) {
                entries.emplace_back(text);
            }
        }
        for (const auto& [name, value] : variables) {
            entries.push_back(name + "=" + value);
        }
        std::vector<char*> environment;
        for (auto& entry : entries) {
            environment.push_back(entry.data());
        }
        environment.push_back(nullptr);
        char self[] = "/proc/self/exe";
        char* argv[] = { self, nullptr };
        const int spawned
            = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environment.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input = toChild[1];
        output = fromChild[0];
        if (spawned != 0) {
            child = -1;
            throw std::runtime_error("cannot start the child process");
        }
    }

    ~ChildProcess()
    {
        Finish();
        ::close(output);
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return child; }

    // The child's next line of output, or none within the time-out or at its end.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout) { return ReadLineOf(output, timeout); }

    // The next line read from a descriptor (the child reads its commands so), or none
    // within the time-out or at its end.
    static std::optional<std::string> ReadLineOf(int descriptor, std::chrono::milliseconds timeout)
    {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{ descriptor, POLLIN, 0 };
            char c = 0;
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0
                || ::read(descriptor, &c, 1) != 1) {
                return std::nullopt;
            }
            if (c == '\n') {
                return line;
            }
            line.push_back(c);
        }
    }

    // What follows "<key> " in the child's next line that starts so; other lines
    // (a test library's banner) are skipped. None within the time-out or at its end.
    std::optional<std::string> ReadValue(const std::string& key, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            auto line = ReadLine(left);
            if (!line) {
                return std::nullopt;
            }
            if (line->starts_with(key + " ")) {
                return line->substr(key.size() + 1);
            }
        }
    }

    // Closes the child's input and waits for it to end (killed if it has not ended within the
    // time-out, so that a stuck child fails its test instead of hanging it); returns what it
    // printed after "<key> " then.
    std::optional<std::string> Finish(
        const std::string& key = "", std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        if (child < 0) {
            return std::nullopt;
        }
        ::close(input);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        auto value = key.empty() ? std::nullopt : ReadValue(key, timeout);
        int status = 0;
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                std::fprintf(stderr, "child process %d did not end; killed\n", static_cast<int>(child));
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                break;
            }
            ::usleep(1000);
        }
        child = -1;
        return value;
    }

    // Sends the child one byte of input (a command it knows).
    bool Tell(char command) { return ::write(input, &command, 1) == 1; }
    // Sends the child one line of input.
    bool WriteLine(std::string line)
    {
        line.push_back('\n');
        std::size_t sent = 0;
        while (sent < line.size()) {
            const auto wrote = ::write(input, line.data() + sent, line.size() - sent);
            if (wrote <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(wrote);
        }
        return true;
    }

    // In the child: serves on a loopback port (printed as "port <number>") until
    // the parent closes the child's input, handing each byte of input to onInput;
    // returns once the server has stopped.
    static void ServeUntilInputCloses(
        ServerConfig config, const std::function<void(char)>& onInput = {}, ServerOptions options = {})
    {
        config.bindAddress = "127.0.0.1";
        Server backend(config, std::make_shared<SystemClock>(), options);
        backend.Start(0);
        std::printf("port %u\n", static_cast<unsigned>(backend.Port()));
        std::fflush(stdout);
        char byte = 0;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
            if (onInput) {
                onInput(byte);
            }
        }
        backend.Stop();
    }

private:
    pid_t child = -1;
    int input = -1;
    int output = -1;
};

} // namespace server::testing
