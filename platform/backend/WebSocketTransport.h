// The database transport over our server's WebSocket: one connection per
// database instance, signed in with the auth client's token, reconnecting with
// growing back-off after a drop. Requests sent while disconnected are dropped,
// as the transport contract says: the database client re-sends what it needs.
// A sign-in lasts as long as its token: ahead of its end the transport asks for
// a fresh token and signs the same connection in again, listens and all.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/backend/DatabaseTransport.h"

namespace backend {

class WebSocketTransport : public DatabaseTransport {
public:
    struct Options {
        std::string serverUrl; // "ws://host:port"
        std::string instance = "default";
        std::chrono::milliseconds initialBackoff{ 100 };
        std::chrono::milliseconds maxBackoff{ 5000 };
        std::size_t maxMessageBytes = 16 * 1024 * 1024;
        // How long before a sign-in's end a fresh token is asked for (half the
        // time left when less than this is left).
        std::chrono::milliseconds refreshAhead{ std::chrono::minutes(5) };
    };
    // The current access token, "" when signed out; called on the network thread.
    using TokenProvider = std::function<std::string()>;
    // Gets a new token for the provider to give; calls done (on any thread) with
    // true once it does. Called on the network thread.
    using TokenRefresher = std::function<void(std::function<void(bool refreshed)> done)>;

    // Without a refresher a sign-in ends with its token, until Reauthenticate.
    WebSocketTransport(Options options, TokenProvider tokens, TokenRefresher refresher = nullptr);
    ~WebSocketTransport() override;

    void Start(Handlers handlers) override;
    void Send(nlohmann::json request) override;
    bool IsConnected() const override { return connected.load(); }
    void Stop() override;

    // Signs the open connection in again with the provider's current token
    // (after a sign-in, a refresh or an account switch).
    void Reauthenticate();

private:
    class Connection;

    Options options;
    TokenProvider tokens;
    TokenRefresher refresher;
    std::atomic<bool> connected{ false };
    std::shared_ptr<Connection> connection;
    std::thread network;
};

} // namespace backend
