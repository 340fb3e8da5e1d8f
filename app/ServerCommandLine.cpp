// The server's flags and their checks.
#include "app/ServerCommandLine.h"

#include <limits>
#include <string>

namespace app {

// Collects the server's flags into options, or returns the stop of a failed parse. The folder and
// file are taken as plain strings and become paths only after the parse succeeds.
std::variant<ServerOptions, CommandLineStop> ServerCommandLine::Parse(const std::vector<std::string>& args)
{
    CLI::App app{ "backgammon-server: the game's backend", PROGRAM };
    ServerOptions options;
    std::string configFile;
    std::string dataDir;
    app.add_option("--config", configFile, "JSON settings file")->type_name("FILE");
    app.add_option("--data", dataDir, "folder for the server's data")->type_name("FOLDER");
    // The field stays unset without the flag, so an explicit 0 remains distinct from no port
    // given.
    app.add_option("--port", options.port, "port to listen on (0 picks a free one)")
        ->type_name("PORT")
        ->check(CommandLine::WholeNumberCheck(
            std::numeric_limits<std::uint16_t>::max(), "a port number from 0 to 65535"));
    if (auto stop = CommandLine::Parse(app, args)) {
        return *stop;
    }
    options.configFile = configFile;
    options.dataDir = dataDir;
    return options;
}

} // namespace app
