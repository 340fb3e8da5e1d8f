// The backend in a child process for the network benchmarks, so that clients
// and server each get their own descriptor budget: the benchmark program starts
// itself again with BG_BENCH_SERVER_DATA set, and that copy only serves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace server::testing {
class ChildProcess;
}

namespace benchserver {

class BenchServerProcess {
public:
    BenchServerProcess();
    // Stops the child and waits for it.
    ~BenchServerProcess();
    BenchServerProcess(const BenchServerProcess&) = delete;
    BenchServerProcess& operator=(const BenchServerProcess&) = delete;

    std::uint16_t Port() const { return port; }
    // Resident memory of the server process in bytes.
    std::int64_t ResidentBytes() const;
    // An access token of a fresh anonymous user.
    std::string SignIn() const;

    // Runs the server when this process is the child; never returns then.
    static void ServeIfChild();

private:
    std::string dataDir;
    std::unique_ptr<server::testing::ChildProcess> child;
    std::uint16_t port = 0;
};

} // namespace benchserver
