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
#include "server/duties/GameAccessRules.h"
#include "server/duties/GameDuties.h"
#include "server/duties/GameIndexes.h"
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
                const auto id = message["id"].get<std::int64_t>();
                replies[id] = std::move(message);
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

    // Adds delta to the integer at path as the client's transactions do:
    // read with its hash, commit if unchanged, else again.
    void AddTo(const std::string& path, std::int64_t delta)
    {
        while (true) {
            const auto current = Request({ { "op", "get" }, { "path", path }, { "hash", true } });
            const auto value
                = current["value"].is_number_integer() ? current["value"].get<std::int64_t>() : 0;
            const auto reply = Request({ { "op", "commit" }, { "path", path }, { "hash", current["hash"] },
                { "value", value + delta } });
            ASSERT_TRUE(reply.value("ok", false)) << reply.dump();
            if (reply.value("committed", false)) {
                return;
            }
        }
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::int64_t lastId = 0;
    std::map<std::int64_t, nlohmann::json> replies;
    std::vector<nlohmann::json> events;
    std::unique_ptr<realtime::DatabaseHost::Session> session;
};

// The time a test's counter holds, as the server's clock.
class CounterClock final : public Clock {
public:
    explicit CounterClock(const std::atomic<std::int64_t>& now)
        : now(now)
    {
    }
    std::int64_t NowMs() const override { return now.load(); }

private:
    const std::atomic<std::int64_t>& now;
};

class DutiesFixture : public ::testing::Test {
protected:
    // Monday 2024-03-04 12:00:00 UTC.
    static constexpr std::int64_t START_MS = 1709553600000;

    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }

    // The game's rules by default, on the test's clock.
    virtual DatabaseServiceOptions ServiceOptions()
    {
        DatabaseServiceOptions options;
        options.rules = std::make_shared<GameAccessRules>(clock);
        options.indexes = GameIndexes::All();
        return options;
    }

    void Start()
    {
        const std::string file
            = storage == Storage::File ? (folder.path / "database.db").string() : ":memory:";
        service = std::make_unique<DatabaseService>(std::make_unique<SqliteStore>(file), ServiceOptions());
        if (dutiesState == DutiesState::Off) {
            return;
        }
        GameDutiesOptions options;
        options.ticking = GameDutiesOptions::Ticking::Manual;
        options.dice = dice;
        duties = std::make_unique<GameDuties>(*service, clock, options);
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

    // Starts again on an empty database.
    void Wipe()
    {
        Stop();
        std::filesystem::remove_all(folder.path);
        std::filesystem::create_directories(folder.path);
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

    // Moves the clock once the duties have reacted to what was written so far.
    void Advance(std::int64_t ms)
    {
        service->Flush();
        now += ms;
        duties->Tick();
        service->Flush();
    }

    // A signed-in player with a record.
    RawClient& Player(const std::string& userId, const std::string& instance = "default")
    {
        duties->OnUserCreated(userId);
        return Connect(userId, instance);
    }

    // Memory: faster, for tests that never restart (a restart then starts empty).
    enum class Storage { File, Memory };
    Storage storage = Storage::File;
    // Off: the service alone, as when the server was down.
    enum class DutiesState { On, Off };
    DutiesState dutiesState = DutiesState::On;
    // Null: the cryptographic dice.
    DiceSource::Draw dice;
    ServerTestFolder folder;
    std::atomic<std::int64_t> now{ START_MS };
    const CounterClock clock{ now };
    std::unique_ptr<DatabaseService> service;
    std::unique_ptr<GameDuties> duties;
    std::vector<std::unique_ptr<RawClient>> clients;
};

} // namespace server::testing
