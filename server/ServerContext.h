// What every connection of the server shares: settings, routes, the worker
// pool for blocking work, auth, the WebSocket service and the live-session list.
#pragma once

#include <boost/asio/thread_pool.hpp>
#include <memory>

namespace server {

class AuthService;
class HttpRouter;
class SessionRegistry;
class WebSocketService;
struct ServerConfig;

struct ServerContext {
    const ServerConfig& config;
    const HttpRouter& router;
    boost::asio::thread_pool& work;
    AuthService& auth;
    std::shared_ptr<WebSocketService> webSocketService;
    SessionRegistry& sessions;
};

} // namespace server
