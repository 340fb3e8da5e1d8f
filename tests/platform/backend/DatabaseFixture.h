// A database service on an in-memory store with clients reaching it in
// process, and helpers that drain the main-thread queue as frames would.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/Database.h"
#include "platform/backend/DatabaseClient.h"
#include "platform/backend/InProcessTransport.h"
#include "platform/engine/MainThreadQueue.h"
#include "server/database/DatabaseService.h"
#include "server/store/SqliteStore.h"

namespace server::testing {

struct TestClient {
    backend::InProcessTransport* transport = nullptr; // owned by the client
    backend::Database database;
};

class DatabaseFixture : public ::testing::Test {
protected:
    explicit DatabaseFixture(DatabaseServiceOptions options = {})
        : service(std::make_unique<SqliteStore>(":memory:"), std::move(options))
    {
    }

    ~DatabaseFixture() override { clients.clear(); }

    TestClient& Connect(const std::string& userId = "user1", const std::string& instance = "default",
        backend::DatabaseClientOptions options = {})
    {
        auto transport = std::make_unique<backend::InProcessTransport>(service, instance, userId);
        auto* raw = transport.get();
        clients.push_back(std::make_unique<TestClient>(TestClient{ raw,
            backend::Database(
                backend::DatabaseClient::Create(instance, queue, std::move(transport), options)) }));
        return *clients.back();
    }

    // Runs frames until pred holds; the time limit only guards against a hang.
    bool DrainUntil(const std::function<bool()>& pred)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            if (queue.Drain() == 0) {
                std::this_thread::yield();
            }
        }
        return true;
    }

    template <class T> backend::Task<T> Wait(backend::Task<T> task)
    {
        EXPECT_TRUE(DrainUntil([&] { return task.IsCompleted(); })) << "task never completed";
        return task;
    }

    // Lets everything sent so far reach the service, the clients and their listeners.
    void Settle()
    {
        do {
            service.Flush();
        } while (queue.Drain() > 0);
    }

    backend::Value Stored(const std::string& path, const std::string& instance = "default")
    {
        service.Flush();
        return backend::Value(service.Read(instance, path));
    }

    engine::MainThreadQueue queue;
    DatabaseService service;
    std::vector<std::unique_ptr<TestClient>> clients;
};

} // namespace server::testing
