// The server program from its command line to its stop.
#include "app/ServerProgram.h"

#include <variant>

#include "app/ServerCommandLine.h"
#include "platform/engine/DataFolder.h"
#include "server/Server.h"
#include "server/ServerConfig.h"

namespace app {

// Layers the settings, built-in or from the file, then flags on top, and runs the server on the
// result until the wait returns. A refused command line returns its own status; an unusable folder
// or a standard exception is printed to err and returns START_ERROR.
int ServerProgram::Run(const std::vector<std::string>& args, const ServerEnvironment& environment)
{
    const auto parsed = ServerCommandLine::Parse(args);
    if (const auto* stop = std::get_if<CommandLineStop>(&parsed)) {
        return CommandLine::Report(*stop, *environment.out, *environment.err);
    }
    const ServerOptions& options = std::get<ServerOptions>(parsed);
    std::ostream& err = *environment.err;
    try {
        auto config = options.configFile.empty() ? server::ServerConfig{}
                                                 : server::ServerConfig::Load(options.configFile);
        if (!options.dataDir.empty()) {
            config.dataDir = options.dataDir;
        }
        // Tests presence, not value: --port 0 still replaces a port from the settings file.
        if (options.port) {
            config.port = *options.port;
        }
        // Comes after the overrides, so the folder prepared is the one the server will use.
        if (const auto problem = engine::DataFolder::Prepare(config.dataDir)) {
            err << ServerCommandLine::PROGRAM << ": cannot use the data folder " << config.dataDir.string()
                << ": " << *problem << std::endl;
            return START_ERROR;
        }
        server::Server backend(config);
        backend.Start();
        // With no wait function the server stops right after starting.
        if (environment.waitForStop) {
            environment.waitForStop();
        }
        backend.Stop();
    } catch (const std::exception& error) {
        err << ServerCommandLine::PROGRAM << ": " << error.what() << std::endl;
        return START_ERROR;
    }
    return 0;
}

} // namespace app
