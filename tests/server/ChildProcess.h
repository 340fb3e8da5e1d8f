// This program started again as a child process, told apart by one environment
// variable, its standard input and output on pipes: for a server that needs
// process limits of its own (tests and benchmarks of descriptor use). Closing
// the child's input tells it to stop.
#pragma once

#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "server/Server.h"
#include "server/ServerConfig.h"

extern char** environ;

namespace server::testing {

class ChildProcess {
public:
    ChildProcess(const char* variable, const std::string& value)
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
            throw std::runtime_error("no pipes for the child process");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        ::setenv(variable, value.c_str(), 1);
        char self[] = "/proc/self/exe";
        char* argv[] = { self, nullptr };
        const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
        ::unsetenv(variable);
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
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout)
    {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{ output, POLLIN, 0 };
            char c = 0;
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0
                || ::read(output, &c, 1) != 1) {
                return std::nullopt;
            }
            if (c == '\n') {
                return line;
            }
            line.push_back(c);
        }
    }

    // Closes the child's input and waits for it to end; returns the line it printed then.
    std::optional<std::string> Finish(std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        if (child < 0) {
            return std::nullopt;
        }
        ::close(input);
        auto last = ReadLine(timeout);
        int status = 0;
        ::waitpid(child, &status, 0);
        child = -1;
        return last;
    }

    // In the child: serves on a loopback port (printed first) until the parent
    // closes the child's input; returns once the server has stopped.
    static void ServeUntilInputCloses(ServerConfig config)
    {
        config.bindAddress = "127.0.0.1";
        Server backend(config);
        backend.Start(0);
        std::printf("%u\n", static_cast<unsigned>(backend.Port()));
        std::fflush(stdout);
        char byte = 0;
        while (::read(STDIN_FILENO, &byte, 1) > 0) { }
        backend.Stop();
    }

private:
    pid_t child = -1;
    int input = -1;
    int output = -1;
};

} // namespace server::testing
