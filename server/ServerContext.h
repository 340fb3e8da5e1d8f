// What every connection of the server shares: settings, the clock, routes, the
// worker pools for blocking work and for password hashes, auth, the realtime
// database and the live-session list.
#pragma once

#include <boost/asio/thread_pool.hpp>
#include <memory>

namespace realtime {
class DatabaseHost;
}

namespace server {

class AuthService;
class BoundedPool;
class Clock;
class HttpRouter;
class SessionRegistry;
struct ServerConfig;

struct ServerContext {
    const ServerConfig& config;
    const Clock& clock;
    const HttpRouter& router;
    boost::asio::thread_pool& work;
    BoundedPool& hashing;
    AuthService& auth;
    std::shared_ptr<realtime::DatabaseHost> database;
    SessionRegistry& sessions;
};

} // namespace server
