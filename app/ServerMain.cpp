// The backend program's entry point: serves the realtime database, auth,
// identity, file store and HTTP functions on one port (app/ServerProgram.h)
// until it gets SIGINT or SIGTERM.
#include <pthread.h>

#include <csignal>
#include <string>
#include <vector>

#include "app/ServerProgram.h"

int main(int argc, char** argv)
{
    // Block the stop signals before any thread starts, so only sigwait sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    app::ServerEnvironment environment;
    environment.waitForStop = [&signals] {
        int received = 0;
        sigwait(&signals, &received);
    };
    return app::ServerProgram::Run(std::vector<std::string>(argv, argv + argc), environment);
}
