// One game process's view of the backend in the end-to-end tests: its own
// main-thread queue, HTTP client, auth client and database over the WebSocket.
#pragma once

#include <gtest/gtest.h>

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
        : port(port)
        , http(queue)
        , auth("http://127.0.0.1:" + std::to_string(port), queue, http)
    {
        database = OpenInstance(instance, &transport);
    }

    // Another instance of the database for the same signed-in user, as the game opens the matches ones.
    backend::Database OpenInstance(
        const std::string& instance, backend::WebSocketTransport** opened = nullptr)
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
        auto* raw = socket.get();
        if (opened) {
            *opened = raw;
        }
        // As the game wires it: a new sign-in signs the open connection in again.
        auth.AddStateListener([raw] { raw->Reauthenticate(); });
        return backend::Database(backend::DatabaseClient::Create(instance, queue, std::move(socket)));
    }

    std::uint16_t port;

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

// Signs in anonymously and waits until the database connection is signed in too.
inline void SignIn(NetworkClient& client)
{
    bool done = false;
    client.auth.SignInAnonymously([&](const auto& result) {
        ASSERT_TRUE(result.Ok()) << result.error->ToString();
        done = true;
    });
    ASSERT_TRUE(PumpUntil({ &client }, [&] { return done; }));
    ASSERT_TRUE(PumpUntil({ &client }, [&] { return client.transport->IsConnected(); }));
}

// Waits for a task of the client's database.
template <class T> backend::Task<T> AwaitTask(NetworkClient& client, backend::Task<T> task)
{
    EXPECT_TRUE(PumpUntil({ &client }, [&] { return task.IsCompleted(); })) << "task never completed";
    return task;
}

} // namespace e2e
