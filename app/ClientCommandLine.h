// The game client's command line: what each flag chooses, and the checks that
// refuse a bad value at start with the usage line (a negative or non-numeric
// frame count, a malformed server address).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "app/CommandLine.h"

namespace app {

struct ClientOptions {
    // Quit after this many frames; 0: run until asked to quit.
    std::uint64_t frames = 0;
    bool headless = false;
    // Empty: the usual data folder.
    std::filesystem::path dataFolder;
    // "ws://host:port" of a remote server; empty: run one in this process.
    std::string serverUrl;
};

class ClientCommandLine {
public:
    static constexpr const char* PROGRAM = "backgammon";

    // args: the program's name first.
    static std::variant<ClientOptions, CommandLineStop> Parse(const std::vector<std::string>& args);
};

} // namespace app
