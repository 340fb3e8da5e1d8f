// Start-up and shut-down of the backend. One log line per start, stop and error;
// no setting's value is ever logged.
#include "server/Server.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <chrono>
#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/realtime/HostedServiceProtocol.h"
#include "server/ServerContext.h"
#include "server/database/DatabaseService.h"
#include "server/duties/GameAccessRules.h"
#include "server/duties/GameDuties.h"
#include "server/duties/GameIndexes.h"
#include "server/functions/BundleFolder.h"
#include "server/http/HttpServer.h"
#include "server/http/ServiceRoutes.h"
#include "server/store/SqliteStore.h"

namespace server {
namespace {

namespace asio = boost::asio;

// Wires the backend's parts together once and runs its network side in cycles. The constructor
// opens the stores and registers the routes, which outlive a Stop; Start builds the pools,
// context, listener and threads, and Stop takes them down again, so a stopped server can be
// started anew. A non-null io is what marks the server as running. Start copies the database
// pointer into the context, so a replacement host has to be set before it. MakeDataDir hands back
// its argument so that the folder exists before the initializer list opens the accounts database
// inside it.
const std::filesystem::path& MakeDataDir(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir);
    return dir;
}

std::string ListeningUrl(const std::string& address, std::uint16_t port)
{
    const bool v6 = address.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

// Paths that begin with a slash are appended to the result, so all trailing slashes go: "host//"
// becomes "host".
std::string WithoutTrailingSlash(std::string url)
{
    while (url.ends_with('/')) {
        url.pop_back();
    }
    return url;
}

} // namespace

// Members are built in the order Server.h declares them, whatever the order here: the database and
// both signers must stay declared before the services that take them. A null clock is replaced by
// the system clock.
Server::Server(ServerConfig configIn, std::shared_ptr<const Clock> clockIn, ServerOptions options)
    : config(std::move(configIn))
    , clock(clockIn ? std::move(clockIn) : std::make_shared<SystemClock>())
    , accountsDb(MakeDataDir(config.dataDir) / "accounts.db")
    , signer(config.ResolveSigningKey())
    , identitySigner(signer.DeriveKey("identity provider"))
    , auth(accountsDb, config, signer, identitySigner, *clock)
    , identity(accountsDb, config, identitySigner, *clock)
    , files(accountsDb, config.dataDir / "blobs", config.maxFileBytes, *clock)
    , functions(accountsDb, config, *clock)
    , serviceRoutes(auth, identity, files, config, *clock)
{
    BundleFolder::Install(config.BundlesDir(), config.shippedBundlesDir);
    functions.AddRoutes(router);
    serviceRoutes.AddTo(router);
    DatabaseServiceOptions databaseOptions;
    databaseOptions.indexes = GameIndexes::All();
    if (options.rules == ServerOptions::Rules::Game) {
        databaseOptions.rules = std::make_shared<GameAccessRules>(*clock);
    }
    service = std::make_shared<DatabaseService>(
        std::make_unique<SqliteStore>((config.dataDir / "database.db").string()), std::move(databaseOptions));
    // The same object under two pointers: service for the server's own use, database for what the
    // sockets reach.
    database = service;
    duties = std::make_unique<GameDuties>(*service, *clock);
    auth.SetUserCreatedHook([this](const std::string& uid) { duties->OnUserCreated(uid); });
    // The hook covers accounts created from now on, this call those already stored.
    duties->CatchUpUsers(auth.UserIds());
}

Server::~Server()
{
    Stop();
    // The hook calls through duties, so it is removed before duties is freed.
    auth.SetUserCreatedHook(nullptr);
    duties.reset();
}

// Duties refer to the service, so they go first. Afterwards service and duties are null, and Start
// and Stop skip the steps that need them.
void Server::SetDatabaseHost(std::shared_ptr<realtime::DatabaseHost> host)
{
    auth.SetUserCreatedHook(nullptr);
    duties.reset();
    service.reset();
    database = std::move(host);
}

void Server::Start(std::uint16_t requestedPort)
{
    if (io) {
        throw std::logic_error("the server is already running");
    }
    io = std::make_unique<boost::asio::io_context>(config.threads);
    work = std::make_unique<boost::asio::thread_pool>(2);
    // The limit counts running and waiting hashes together: with the defaults, 2 + 32 = 34.
    hashing = std::make_unique<BoundedPool>(
        config.hashingThreads, static_cast<std::size_t>(config.hashingThreads) + config.maxQueuedHashes);
    context = std::make_unique<ServerContext>(
        ServerContext{ config, *clock, router, *work, *hashing, auth, database, sessions });
    listener = std::make_shared<HttpServer>(*io, *context);
    try {
        listener->Listen(config.bindAddress, requestedPort);
    } catch (const std::exception&) {
        // The caller reports it, once.
        listener.reset();
        context.reset();
        hashing.reset();
        work.reset();
        io.reset();
        throw;
    }
    // Read back from the listener, because a requested port of 0 lets the system choose.
    port = listener->Port();
    // Set before the network threads start, so every request sees it.
    publicUrl = config.publicUrl.empty() ? ListeningUrl(config.bindAddress, port)
                                         : WithoutTrailingSlash(config.publicUrl);
    serviceRoutes.SetPublicUrl(publicUrl);
    if (duties) {
        duties->KeepBundleUrl(publicUrl + realtime::HostedServiceProtocol::BUNDLES_PREFIX);
    }
    // The runner holds a plain pointer to io, so Stop has to remove it before io is destroyed.
    if (service) {
        // Large fan-outs are written by the network threads themselves.
        service->SetDeliveryRunner(
            [target = io.get()](std::function<void()> task) { boost::asio::post(*target, std::move(task)); },
            config.threads);
    }
    for (int i = 0; i < config.threads; ++i) {
        threads.emplace_back([this] {
            // A handler that throws ends only its own work; the thread goes on serving.
            while (!engine::RunGuarded("server network thread", [this] { io->run(); })) { }
        });
    }
    engine::Log::Info("server: started on " + config.bindAddress + ":" + std::to_string(port));
    if (config.publicUrl.empty() && asio::ip::make_address(config.bindAddress).is_unspecified()) {
        engine::Log::Warning("server: download addresses start with " + publicUrl
            + ", which other machines cannot reach; set \"publicUrl\" to the address they use");
    }
}

void Server::Stop()
{
    if (!io) {
        return;
    }
    listener->Stop();
    sessions.CloseAll();
    // Give the connections a moment to finish their close; then stop whatever is left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The network threads are still running here and carry out the closes; the wait ends early
    // once no session is left.
    while (sessions.Size() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Routes still running hand their replies to the network, so they finish first;
    // hashes still waiting are dropped with their connections.
    hashing->Stop();
    work->join();
    if (service) {
        service->SetDeliveryRunner(nullptr, 1);
    }
    // Makes run() return in each network thread; the joins below depend on it.
    io->stop();
    for (auto& thread : threads) {
        thread.join();
    }
    threads.clear();
    listener.reset();
    hashing.reset();
    // Destroying io also destroys handlers that never ran, and sessions they hold were built on
    // the context, so the context is released after it.
    io.reset();
    context.reset();
    work.reset();
    engine::Log::Info("server: stopped on port " + std::to_string(port));
}

} // namespace server
