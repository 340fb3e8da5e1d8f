// The game's server-side duties, wired to the database service: the record of
// each new user, and the reactions to the writes the clients make. Each duty
// acts once per write, and at start-up catches up on what was left waiting
// when the server last stopped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/Clock.h"
#include "server/duties/NewUserDuty.h"
#include "server/duties/PublicIdAllocator.h"

namespace server {

class DatabaseService;
struct WriteEvent;

struct GameDutiesOptions {
    // Background: a thread runs the timed duties every tickPeriod. Manual: the
    // owner calls Tick (tests, on their own clock).
    enum class Ticking { Background, Manual };
    Ticking ticking = Ticking::Background;
    std::chrono::milliseconds tickPeriod{ 250 };
};

class GameDuties {
public:
    // Registers the triggers and catches up at once.
    GameDuties(DatabaseService& database, Clock clock, GameDutiesOptions options = {});
    // No duty runs after this returns.
    ~GameDuties();
    GameDuties(const GameDuties&) = delete;
    GameDuties& operator=(const GameDuties&) = delete;

    // The sign-in service's hook: creates the user's record.
    void OnUserCreated(const std::string& userId);
    // Creates the records missing for any of these users (a stop between the
    // sign-in and its hook).
    void CatchUpUsers(const std::vector<std::string>& userIds);

    // The timed duties, due by the clock.
    void Tick();

private:
    // Shared with the triggers, which may outlive this object inside the
    // database service: once closed they do nothing.
    struct Gate {
        std::mutex mutex;
        bool open = true;
    };

    // Runs body under the gate's lock, unless closed; an exception is logged.
    template <class Body> void Run(const char* what, Body&& body);
    void Watch(const std::string& instance, const std::string& pattern,
        void (GameDuties::*handler)(const WriteEvent&));
    void TickLoop();

    DatabaseService& database;
    Clock clock;
    GameDutiesOptions options;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();

    PublicIdAllocator ids;
    NewUserDuty newUsers;

    std::mutex tickMutex;
    std::condition_variable tickWake;
    bool stopping = false;
    std::thread ticker;
};

} // namespace server
