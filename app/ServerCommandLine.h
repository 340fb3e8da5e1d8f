// The server program's command line: the settings file, the data folder and
// the port, refused at start with the usage line when a value is malformed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include "app/CommandLine.h"

namespace app {

struct ServerOptions {
    // Empty: the built-in settings.
    std::filesystem::path configFile;
    // Empty: the settings' data folder.
    std::filesystem::path dataDir;
    std::optional<std::uint16_t> port;
};

class ServerCommandLine {
public:
    static constexpr const char* PROGRAM = "backgammon-server";

    // args: the program's name first.
    static std::variant<ServerOptions, CommandLineStop> Parse(const std::vector<std::string>& args);
};

} // namespace app
