// Every entry point takes the gate's lock, so the duties run one at a time
// whether a trigger, the ticker or a sign-in calls them.
#include "server/duties/GameDuties.h"

#include "platform/engine/Log.h"
#include "server/database/DatabaseService.h"

namespace server {

template <class Body> void GameDuties::Run(const char* what, Body&& body)
{
    const std::lock_guard lock(gate->mutex);
    if (!gate->open) {
        return;
    }
    engine::RunGuarded(what, body);
}

GameDuties::GameDuties(DatabaseService& database, Clock clockIn, GameDutiesOptions optionsIn)
    : database(database)
    , clock(std::move(clockIn))
    , options(optionsIn)
    , ids(database)
    , newUsers(database, clock, ids)
{
    if (options.ticking == GameDutiesOptions::Ticking::Background) {
        ticker = std::thread([this] { TickLoop(); });
    }
}

GameDuties::~GameDuties()
{
    {
        const std::lock_guard lock(tickMutex);
        stopping = true;
    }
    tickWake.notify_all();
    if (ticker.joinable()) {
        ticker.join();
    }
    const std::lock_guard lock(gate->mutex);
    gate->open = false;
}

void GameDuties::Watch(
    const std::string& instance, const std::string& pattern, void (GameDuties::*handler)(const WriteEvent&))
{
    database.AddWriteTrigger(instance, pattern, [this, gate = gate, handler](const WriteEvent& event) {
        const std::lock_guard lock(gate->mutex);
        if (gate->open) {
            engine::RunGuarded("duty for " + event.path.ToString(), [&] { (this->*handler)(event); });
        }
    });
}

void GameDuties::OnUserCreated(const std::string& userId)
{
    Run("new user record", [&] { newUsers.Create(userId); });
}

void GameDuties::CatchUpUsers(const std::vector<std::string>& userIds)
{
    Run("new user records", [&] {
        int created = 0;
        for (const auto& userId : userIds) {
            if (newUsers.Create(userId) == NewUserDuty::Outcome::Created) {
                ++created;
            }
        }
        if (created > 0) {
            engine::Log::Warning("duties: created " + std::to_string(created) + " missing user records");
        }
    });
}

void GameDuties::Tick()
{
    Run("timed duties", [] {});
}

void GameDuties::TickLoop()
{
    std::unique_lock lock(tickMutex);
    while (!tickWake.wait_for(lock, options.tickPeriod, [this] { return stopping; })) {
        lock.unlock();
        Tick();
        lock.lock();
    }
}

} // namespace server
