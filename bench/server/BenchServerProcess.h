// The backend in a child process for the network benchmarks, so that clients
// and server each get their own descriptor budget: the benchmark program starts
// itself again with BG_BENCH_SERVER_DATA set, and that copy only serves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/Server.h"

namespace server::testing {
class ChildProcess;
}

namespace benchserver {

class BenchServerProcess {
public:
    // The service alone by default: every location open, as the database benchmarks need.
    explicit BenchServerProcess(server::ServerOptions::Rules rules = server::ServerOptions::Rules::AllowAll);
    // Stops the child and waits for it.
    ~BenchServerProcess();
    BenchServerProcess(const BenchServerProcess&) = delete;
    BenchServerProcess& operator=(const BenchServerProcess&) = delete;

    std::uint16_t Port() const { return port; }
    // Resident memory of the server process in bytes.
    std::int64_t ResidentBytes() const;
    // Processor time the server process has used so far, user and system, in seconds.
    double CpuSeconds() const;
    // An access token of a fresh anonymous user.
    std::string SignIn() const;
    // The same with the user's id.
    struct User {
        std::string uid;
        std::string token;
    };
    User SignInUser() const;

    // Runs the server when this process is the child; never returns then.
    static void ServeIfChild();

private:
    std::string dataDir;
    std::unique_ptr<server::testing::ChildProcess> child;
    std::uint16_t port = 0;
};

} // namespace benchserver
