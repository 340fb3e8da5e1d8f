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
#include "server/duties/DiceSource.h"
#include "server/duties/DuelDuty.h"
#include "server/duties/MatchCleanup.h"
#include "server/duties/MatchFactory.h"
#include "server/duties/NewUserDuty.h"
#include "server/duties/PairingDuty.h"
#include "server/duties/PublicIdAllocator.h"
#include "server/duties/RollDuty.h"
#include "server/duties/SettlementDuty.h"
#include "server/duties/WeeklyReset.h"

namespace server {

class DatabaseService;
class PushSender;
struct WriteEvent;

struct GameDutiesOptions {
    // Background: a thread runs the timed duties every tickPeriod. Manual: the
    // owner calls Tick (tests, on their own clock).
    enum class Ticking { Background, Manual };
    Ticking ticking = Ticking::Background;
    std::chrono::milliseconds tickPeriod{ 250 };
    // Null: a sender that only logs.
    std::shared_ptr<PushSender> push;
    // Null: the cryptographic dice.
    DiceSource::Draw dice;
};

enum class BanState { Banned, Allowed };

class GameDuties {
public:
    // Registers the triggers and catches up at once.
    GameDuties(DatabaseService& database, const Clock& clock, GameDutiesOptions options = {});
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

    // Sets or clears the ban flag users/<userId>/profile/b, which the client
    // checks at start-up and watches.
    void SetBanned(const std::string& userId, BanState state);
    // A push message to the device whose token the user's profile holds; false
    // when it holds none.
    bool SendPush(const std::string& userId, const std::string& title, const std::string& body);
    // Points the settings' asset-bundle address at this server (its address is
    // known once it listens), unless an operator set another.
    void KeepBundleUrl(const std::string& url);

private:
    // Shared with the triggers, which may outlive this object inside the
    // database service: once closed they do nothing.
    struct Gate {
        std::mutex mutex;
        bool open = true;
    };

    // Runs body under the gate's lock, unless closed; an exception is logged.
    template <class Body> void Run(const char* what, Body&& body);
    template <class Duty>
    void Watch(const std::string& instance, const std::string& pattern, Duty& duty,
        void (Duty::*handler)(const WriteEvent&));
    void CatchUp();
    void TickLoop();

    DatabaseService& database;
    const Clock& clock;
    GameDutiesOptions options;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();

    std::shared_ptr<PushSender> push;
    PublicIdAllocator ids;
    NewUserDuty newUsers;
    DiceSource dice;
    MatchFactory matches;
    PairingDuty pairing;
    DuelDuty duels;
    RollDuty rolls;
    SettlementDuty settlements;
    WeeklyReset weekly;
    MatchCleanup cleanup;

    std::mutex tickMutex;
    std::condition_variable tickWake;
    bool stopping = false;
    std::thread ticker;
};

} // namespace server
