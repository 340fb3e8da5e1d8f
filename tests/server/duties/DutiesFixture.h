// The game's duties on a database service over a SQLite file that survives a
// restart, on a clock the test moves, with raw connections that write as a
// given user and wait for each reply.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/realtime/NodeJson.h"
#include "server/ServerTestFolder.h"
#include "server/database/DatabaseService.h"
#include "server/duties/GameDuties.h"
#include "server/store/SqliteStore.h"

namespace server::testing {

// One connection as one user to one instance; each call waits for its reply.
class RawClient {
public:
    RawClient(DatabaseService& service, const std::string& instance, const std::string& userId)
    {
        session = service.OpenSession(instance, userId, [this](nlohmann::json message) {
            const std::lock_guard lock(mutex);
            if (message.contains("id")) {
                replies[message["id"].get<std::int64_t>()] = std::move(message);
            } else {
                events.push_back(std::move(message));
            }
            arrived.notify_all();
        });
    }

    nlohmann::json Request(nlohmann::json request)
    {
        std::unique_lock lock(mutex);
        const std::int64_t id = ++lastId;
        request["id"] = id;
        lock.unlock();
        session->Receive(request);
        lock.lock();
        arrived.wait(lock, [&] { return replies.count(id) != 0; });
        auto reply = std::move(replies[id]);
        replies.erase(id);
        return reply;
    }

    // 0 on success, else the error's code (-3: permission denied).
    static int Code(const nlohmann::json& reply)
    {
        return reply.value("ok", false) ? 0 : reply["error"]["code"].get<int>();
    }
    int Set(const std::string& path, const nlohmann::json& value)
    {
        return Code(Request({ { "op", "set" }, { "path", path }, { "value", value } }));
    }
    int Update(const std::string& path, const nlohmann::json& children)
    {
        return Code(Request({ { "op", "update" }, { "path", path }, { "value", children } }));
    }
    int Remove(const std::string& path) { return Code(Request({ { "op", "remove" }, { "path", path } })); }
    nlohmann::json Get(const std::string& path, const nlohmann::json& query = nullptr)
    {
        nlohmann::json request{ { "op", "get" }, { "path", path } };
        if (!query.is_null()) {
            request["query"] = query;
        }
        return Request(request);
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::int64_t lastId = 0;
    std::map<std::int64_t, nlohmann::json> replies;
    std::vector<nlohmann::json> events;
    std::unique_ptr<realtime::DatabaseHost::Session> session;
};

class DutiesFixture : public ::testing::Test {
protected:
    // Monday 2024-03-04 12:00:00 UTC.
    static constexpr std::int64_t START_MS = 1709553600000;

    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }

    virtual DatabaseServiceOptions ServiceOptions() { return {}; }

    void Start()
    {
        service = std::make_unique<DatabaseService>(
            std::make_unique<SqliteStore>((folder.path / "database.db").string()), ServiceOptions());
        GameDutiesOptions options;
        options.ticking = GameDutiesOptions::Ticking::Manual;
        duties = std::make_unique<GameDuties>(*service, Clock([this] { return now.load(); }), options);
    }

    void Stop()
    {
        clients.clear();
        if (service) {
            service->Flush();
        }
        duties.reset();
        service.reset();
    }

    void Restart()
    {
        Stop();
        Start();
    }

    RawClient& Connect(const std::string& userId, const std::string& instance = "default")
    {
        clients.push_back(std::make_unique<RawClient>(*service, instance, userId));
        return *clients.back();
    }

    // The stored value after everything written so far and what it set off.
    nlohmann::json Stored(const std::string& path, const std::string& instance = "default")
    {
        service->Flush();
        return realtime::NodeJson::ToJson(service->Read(instance, path));
    }

    void Advance(std::int64_t ms)
    {
        now += ms;
        duties->Tick();
        service->Flush();
    }

    ServerTestFolder folder;
    std::atomic<std::int64_t> now{ START_MS };
    std::unique_ptr<DatabaseService> service;
    std::unique_ptr<GameDuties> duties;
    std::vector<std::unique_ptr<RawClient>> clients;
};

} // namespace server::testing
