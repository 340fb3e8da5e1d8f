// The client's flags and their checks.
#include "app/ClientCommandLine.h"

#include <limits>
#include <stdexcept>

#include "platform/backend/ServerAddress.h"

namespace app {

// Binds each flag to a local variable or a field of the options, lets the shared parse fill them,
// then tries the server address by parsing it once and dropping the result. A failed step returns
// a stop instead of options, so the caller gets options only when the checks have passed.
std::variant<ClientOptions, CommandLineStop> ClientCommandLine::Parse(const std::vector<std::string>& args)
{
    CLI::App app{ "backgammon: the game client", PROGRAM };
    ClientOptions options;
    std::string dataFolder;
    app.add_option("--frames", options.frames, "Quit after this many frames (0: run until SIGINT or SIGTERM)")
        ->type_name("N")
        ->check(CommandLine::WholeNumberCheck(
            std::numeric_limits<std::uint64_t>::max(), "a whole number of frames, 0 or more"));
    app.add_flag("--headless", options.headless, "Run without opening a window");
    app.add_option("--data-dir", dataFolder, "Keep the user's data here instead of the usual data folder")
        ->type_name("FOLDER");
    app.add_option("--server", options.serverUrl,
           "Play through this server instead of one in this process (an unreachable one plays offline)")
        ->type_name("ws://HOST:PORT");
    if (auto stop = CommandLine::Parse(app, args)) {
        return *stop;
    }
    options.dataFolder = dataFolder;
    // An empty address means the server in this process, so there is nothing to check. An
    // invalid_argument becomes the same refusal with usage line as a bad flag.
    if (!options.serverUrl.empty()) {
        try {
            backend::ServerAddress::Parse(options.serverUrl);
        } catch (const std::invalid_argument& error) {
            return CommandLine::Refuse(app, std::string("--server: ") + error.what());
        }
    }
    return options;
}

} // namespace app
