// The game client's entry point: the quit signals, then the client program
// (app/ClientProgram.h), which tests run the same way.
#include <csignal>
#include <string>
#include <vector>

#include "app/ClientProgram.h"

namespace {

volatile std::sig_atomic_t quitSignal = 0;

extern "C" void OnQuitSignal(int)
{
    quitSignal = 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
    app::ClientEnvironment environment;
    environment.keepRunning = [] { return quitSignal == 0; };
    return app::ClientProgram::Run(std::vector<std::string>(argv, argv + argc), environment);
}
