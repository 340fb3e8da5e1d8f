// Starting, talking to and stopping the benchmark's server process.
#include "BenchServerProcess.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/backend/HttpClient.h"
#include "platform/engine/Log.h"
#include "tests/server/ChildProcess.h"

namespace benchserver {
namespace {

// Runs the server in a second copy of the benchmark program and measures it from outside. The two
// copies are told apart by an environment variable: the parent's constructor sets it to a data
// directory, and the child finds it during static initialisation, serves until its input closes
// and exits before main. The parent then reads the port from the child, signs users in over HTTP
// and takes memory and processor time from /proc.
constexpr const char* DATA_VARIABLE = "BG_BENCH_SERVER_DATA";
constexpr const char* RULES_VARIABLE = "BG_BENCH_SERVER_RULES";
constexpr const char* GAME_RULES = "game";

// Raises the soft limit to the hard one, which needs no special rights. Both processes call it, as
// each holds one end of the connections.
void RaiseDescriptorLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Runs before the benchmark library's main, so the child never runs benchmarks.
const bool SERVED = (BenchServerProcess::ServeIfChild(), true);

} // namespace

void BenchServerProcess::ServeIfChild()
{
    const char* data = std::getenv(DATA_VARIABLE);
    if (!data) {
        return;
    }
    RaiseDescriptorLimit();
    engine::Log::SetConsoleEnabled(false);
    server::ServerConfig config;
    config.dataDir = data;
    config.threads = 4;
    config.maxPendingRequests = 4096;
    // The benchmarks sign in thousands of players from one address.
    config.anonymousSignInsPerAddress = 1000000;
    const char* rules = std::getenv(RULES_VARIABLE);
    server::ServerOptions options;
    // Only the exact value "game" selects the game's rules; another value or none leaves all
    // locations open.
    options.rules = rules && std::string(rules) == GAME_RULES ? server::ServerOptions::Rules::Game
                                                              : server::ServerOptions::Rules::AllowAll;
    server::testing::ChildProcess::ServeUntilInputCloses(config, {}, options);
    // Ends the process at once, without static destructors or exit handlers, so control never
    // returns to the initialisation that called it.
    std::_Exit(0);
}

BenchServerProcess::BenchServerProcess(server::ServerOptions::Rules rules)
{
    (void)SERVED;
    RaiseDescriptorLimit();
    std::random_device seed;
    // A random number in the name keeps runs at the same time from sharing a data directory.
    dataDir
        = (std::filesystem::temp_directory_path() / ("bg-bench-server-" + std::to_string(seed()))).string();
    child = std::make_unique<server::testing::ChildProcess>(
        server::testing::ChildProcess::Variables{ { DATA_VARIABLE, dataDir },
            { RULES_VARIABLE, rules == server::ServerOptions::Rules::Game ? GAME_RULES : "open" } });
    // The port comes from the child, so the wait for it also waits for the server to start; after
    // 60 seconds without a value the constructor throws.
    const auto number = child->ReadValue("port", std::chrono::seconds(60));
    if (!number || number->empty()) {
        throw std::runtime_error("the server process did not start");
    }
    port = static_cast<std::uint16_t>(std::stoul(*number));
}

BenchServerProcess::~BenchServerProcess()
{
    // The child must have stopped before its directory is removed, or it could still be writing
    // there. The error code keeps a failed removal from throwing in the destructor.
    child.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
}

std::int64_t BenchServerProcess::ResidentBytes() const
{
    std::ifstream status("/proc/" + std::to_string(child->Pid()) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // The kernel gives the figure in kB: "VmRSS: 2048 kB" becomes 2048 * 1024 = 2097152
            // bytes. Without such a line the result is 0.
            return std::stoll(line.substr(6)) * 1024;
        }
    }
    return 0;
}

double BenchServerProcess::CpuSeconds() const
{
    std::ifstream stat("/proc/" + std::to_string(child->Pid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the name in parentheses (which may hold spaces): utime and stime are the 12th and 13th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skipped;
    for (int i = 0; i < 11; ++i) {
        fields >> skipped;
    }
    long long user = 0;
    long long system = 0;
    fields >> user >> system;
    // Both times are in clock ticks: 250 user and 50 system ticks at 100 per second make 3.0
    // seconds.
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::string BenchServerProcess::SignIn() const
{
    return SignInUser().token;
}

BenchServerProcess::User BenchServerProcess::SignInUser() const
{
    backend::WebRequest request;
    request.method = "POST";
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/auth/anonymous";
    request.body = "{}";
    const auto reply = backend::HttpClient::Perform(request);
    // A reply that is not JSON, or lacks one of the two fields, throws here instead of giving an
    // empty token.
    const auto body = nlohmann::json::parse(reply.body);
    return User{ body.at("uid").get<std::string>(), body.at("token").get<std::string>() };
}

} // namespace benchserver
