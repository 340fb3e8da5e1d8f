// What every connection of the server shares: settings, routes, the worker
// pool for blocking work, auth, the realtime database and the live-session list.
#pragma once

#include <boost/asio/thread_pool.hpp>
#include <memory>

namespace realtime {
class DatabaseHost;
}

namespace server {

class AuthService;
class HttpRouter;
class SessionRegistry;
struct ServerConfig;

struct ServerContext {
    const ServerConfig& config;
    const HttpRouter& router;
    boost::asio::thread_pool& work;
    AuthService& auth;
    std::shared_ptr<realtime::DatabaseHost> database;
    SessionRegistry& sessions;
};

} // namespace server
