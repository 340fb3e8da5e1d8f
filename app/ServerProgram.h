// The server program's run as main() starts it, kept apart from main() so
// that tests run it: the command line, the settings, the data folder check,
// then the server until the stop comes.
#pragma once

#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace app {

struct ServerEnvironment {
    std::ostream* out = &std::cout;
    std::ostream* err = &std::cerr;
    // Blocks while the server serves (the program waits for SIGINT or SIGTERM).
    std::function<void()> waitForStop;
};

class ServerProgram {
public:
    // args: the program's name first. Returns the exit status.
    static int Run(const std::vector<std::string>& args, const ServerEnvironment& environment);
};

} // namespace app
