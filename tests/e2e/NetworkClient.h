// One game process's view of the backend in the end-to-end tests: its own
// main-thread queue, HTTP client, auth client and database over the WebSocket.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/backend/AuthClient.h"
#include "platform/backend/Database.h"
#include "platform/backend/DatabaseClient.h"
#include "platform/backend/HttpClient.h"
#include "platform/backend/WebSocketTransport.h"
#include "platform/engine/MainThreadQueue.h"

namespace e2e {

struct NetworkClient {
    explicit NetworkClient(std::uint16_t port, const std::string& instance = "default")
        : http(queue)
        , auth("http://127.0.0.1:" + std::to_string(port), queue, http)
    {
        backend::WebSocketTransport::Options options;
        options.serverUrl = "ws://127.0.0.1:" + std::to_string(port);
        options.instance = instance;
        options.initialBackoff = std::chrono::milliseconds(20);
        options.maxBackoff = std::chrono::milliseconds(200);
        // As the game wires it: the socket asks the auth client for a fresh token ahead of the sign-in's end.
        auto socket = std::make_unique<backend::WebSocketTransport>(
            options, [this] { return auth.Token(); },
            [this](auto done) {
                auth.GetToken(
                    true, [done](const backend::HostedResult<std::string>& token) { done(token.Ok()); });
            });
        transport = socket.get();
        database = backend::Database(backend::DatabaseClient::Create(instance, queue, std::move(socket)));
        // As the game wires it: a new sign-in signs the open connection in again.
        auth.AddStateListener([this] { transport->Reauthenticate(); });
    }

    engine::MainThreadQueue queue;
    backend::HttpClient http;
    backend::AuthClient auth;
    backend::WebSocketTransport* transport = nullptr; // owned by the database client
    backend::Database database;
};

// Runs frames of every client until pred holds; the limit only guards against a hang.
inline bool PumpUntil(std::initializer_list<NetworkClient*> clients, const std::function<bool()>& pred)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::size_t ran = 0;
        for (auto* client : clients) {
            ran += client->queue.Drain();
        }
        if (ran == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

} // namespace e2e
