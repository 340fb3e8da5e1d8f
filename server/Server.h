// The whole backend in one object, embeddable in the game client or run by
// backgammon-server: HTTP and WebSocket on one port, with auth, identity, file
// store and the HTTP functions, and a WebSocket service (the realtime database).
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "server/Clock.h"
#include "server/ServerConfig.h"
#include "server/SystemClock.h"
#include "server/auth/AuthService.h"
#include "server/auth/IdentityService.h"
#include "server/auth/TokenSigner.h"
#include "server/files/FileStore.h"
#include "server/functions/HttpFunctions.h"
#include "server/http/BoundedPool.h"
#include "server/http/HttpRouter.h"
#include "server/http/ServiceRoutes.h"
#include "server/http/SessionRegistry.h"
#include "server/store/SqliteConnection.h"

namespace realtime {
class DatabaseHost;
}

namespace server {

class DatabaseService;
class GameDuties;
class HttpServer;
struct ServerContext;

// How the server guards its database. Only code chooses this (tests and
// benchmarks that measure the service alone), never a settings file.
struct ServerOptions {
    enum class Rules { Game, AllowAll };
    Rules rules = Rules::Game;
};

class Server {
public:
    // The clock is read by every service of the server, for as long as it lives.
    explicit Server(ServerConfig config, std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
        ServerOptions options = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // The realtime database the sockets reach: by default a DatabaseService on
    // "<data>/database.db". Another host (tests) is set before Start.
    void SetDatabaseHost(std::shared_ptr<realtime::DatabaseHost> host);
    // The default database service (null when another host was set), for the server's own reads, writes and
    // triggers.
    DatabaseService* Database() { return service.get(); }
    // The game's duties on that service (null when another host was set).
    GameDuties* Duties() { return duties.get(); }

    // Listens on the configured address; port 0 picks a free one. Throws when it
    // cannot bind, with the address and the system's reason in one line; logs nothing then.
    void Start(std::uint16_t port);
    void Start() { Start(config.port); }
    // Closes every connection and waits for the network threads. Safe to call twice.
    void Stop();
    std::uint16_t Port() const { return port; }
    bool Running() const { return io != nullptr; }
    // Where clients reach the server: the configured public address, else the one it listens on.
    const std::string& PublicUrl() const { return publicUrl; }

    const ServerConfig& Config() const { return config; }
    AuthService& Auth() { return auth; }
    IdentityService& Identity() { return identity; }
    FileStore& Files() { return files; }
    HttpRouter& Router() { return router; }
    std::size_t ConnectionCount() const { return sessions.Size(); }
    // The password-hashing threads; only while running.
    BoundedPool& Hashing() { return *hashing; }

private:
    ServerConfig config;
    std::shared_ptr<const Clock> clock;
    SqliteConnection accountsDb;
    TokenSigner signer;
    TokenSigner identitySigner;
    AuthService auth;
    IdentityService identity;
    FileStore files;
    HttpFunctions functions;
    ServiceRoutes serviceRoutes;
    HttpRouter router;
    SessionRegistry sessions;
    std::shared_ptr<DatabaseService> service;
    std::unique_ptr<GameDuties> duties;
    std::shared_ptr<realtime::DatabaseHost> database;

    // Blocking route work (SQLite) and password hashes, apart so that a flood of
    // password checks cannot hold up the other routes; made per start and
    // drained before the network stops.
    std::unique_ptr<boost::asio::thread_pool> work;
    std::unique_ptr<BoundedPool> hashing;
    std::unique_ptr<ServerContext> context;
    std::unique_ptr<boost::asio::io_context> io;
    std::shared_ptr<HttpServer> listener;
    std::vector<std::thread> threads;
    std::uint16_t port = 0;
    std::string publicUrl;
};

} // namespace server
