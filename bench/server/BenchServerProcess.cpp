// Starting, talking to and stopping the benchmark's server process.
#include "BenchServerProcess.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>

#include "platform/backend/HttpClient.h"
#include "platform/engine/Log.h"
#include "server/Server.h"

extern char** environ;

namespace benchserver {
namespace {

constexpr const char* DATA_VARIABLE = "BG_BENCH_SERVER_DATA";
constexpr const char* RULES_VARIABLE = "BG_BENCH_SERVER_RULES";
constexpr const char* GAME_RULES = "game";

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
    config.bindAddress = "127.0.0.1";
    config.dataDir = data;
    config.threads = 4;
    config.maxPendingRequests = 4096;
    const char* rules = std::getenv(RULES_VARIABLE);
    server::ServerOptions options;
    options.rules = rules && std::string(rules) == GAME_RULES ? server::ServerOptions::Rules::Game
                                                              : server::ServerOptions::Rules::AllowAll;
    server::Server backend(config, server::Clock(), options);
    backend.Start(0);
    std::printf("%u\n", static_cast<unsigned>(backend.Port()));
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) { }
    backend.Stop();
    std::_Exit(0);
}

BenchServerProcess::BenchServerProcess(server::ServerOptions::Rules rules)
{
    (void)SERVED;
    RaiseDescriptorLimit();
    std::random_device seed;
    dataDir
        = (std::filesystem::temp_directory_path() / ("bg-bench-server-" + std::to_string(seed()))).string();
    int toChild[2];
    int fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
        throw std::runtime_error("no pipes for the server process");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    ::setenv(DATA_VARIABLE, dataDir.c_str(), 1);
    ::setenv(RULES_VARIABLE, rules == server::ServerOptions::Rules::Game ? GAME_RULES : "open", 1);
    char self[] = "/proc/self/exe";
    char* argv[] = { self, nullptr };
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
    ::unsetenv(DATA_VARIABLE);
    ::unsetenv(RULES_VARIABLE);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (spawned != 0) {
        throw std::runtime_error("cannot start the server process");
    }
    input = toChild[1];
    FILE* output = ::fdopen(fromChild[0], "r");
    unsigned value = 0;
    if (!output || std::fscanf(output, "%u", &value) != 1) {
        throw std::runtime_error("the server process did not start");
    }
    std::fclose(output);
    port = static_cast<std::uint16_t>(value);
}

BenchServerProcess::~BenchServerProcess()
{
    ::close(input);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
}

std::int64_t BenchServerProcess::ResidentBytes() const
{
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stoll(line.substr(6)) * 1024;
        }
    }
    return 0;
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
    const auto body = nlohmann::json::parse(reply.body);
    return User{ body.at("uid").get<std::string>(), body.at("token").get<std::string>() };
}

} // namespace benchserver
