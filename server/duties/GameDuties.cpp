// Every entry point takes the gate's lock, so the duties run one at a time
// whether a trigger, the ticker or a sign-in calls them.
#include "server/duties/GameDuties.h"

#include <stdexcept>

#include "platform/engine/Log.h"
#include "platform/realtime/Path.h"
#include "server/database/DatabaseService.h"
#include "server/duties/GameKeys.h"
#include "server/duties/LoggingPushSender.h"
#include "server/duties/SeedData.h"
#include "server/duties/ValueCheck.h"

namespace server {

// Connects the duties to the database and runs them under one shared gate. The constructor
// registers the write triggers, applies the seed data, catches up and only then starts the ticker
// thread. Triggers, ticks and the public calls all lock the gate first and do nothing once it is
// closed. The destructor works in the opposite direction: it ends the ticker, then closes the
// gate.
template <class Body> void GameDuties::Run(const char* what, Body&& body)
{
    // The mutex is not recursive, so a body must not call Run again: it would wait for itself.
    const std::lock_guard lock(gate->mutex);
    if (!gate->open) {
        return;
    }
    engine::RunGuarded(what, body);
}

// Members are built in the order the header declares them, and several keep references to earlier
// ones: ids comes before newUsers, dice before matches and rolls, and matches before pairing and
// duels. Keep that order when adding a duty.
GameDuties::GameDuties(DatabaseService& database, const Clock& clock, GameDutiesOptions optionsIn)
    : database(database)
    , clock(clock)
    , options(optionsIn)
    , push(options.push ? options.push : std::make_shared<LoggingPushSender>())
    , ids(database)
    , newUsers(database, clock, ids)
    , dice(options.dice)
    , matches(database, clock, dice)
    , pairing(database, clock, matches)
    , duels(database, clock, matches)
    , rolls(database, clock, dice)
    , settlements(database, clock)
    , weekly(database, clock)
    , cleanup(database, clock)
{
    using namespace GameKeys;
    // The triggers are registered before CatchUp reads the database, so a write arriving during
    // start-up does not fall between the two.
    Watch(DEFAULT, std::string(REQUESTS) + "/*/*", pairing, &PairingDuty::OnRequest);
    Watch(DEFAULT, std::string(DUEL_REQUESTS) + "/*/*/*", duels, &DuelDuty::OnEntry);
    for (const char* instance : { RANDOM_MATCHES, FRIEND_MATCHES }) {
        Watch(instance, std::string(MATCHES) + "/*/" + ROLL + "/" + CONFIRMED, rolls, &RollDuty::OnConfirm);
    }
    for (const char* instance : { RANDOM_MATCHES, FRIEND_MATCHES }) {
        Watch(
            instance, std::string(MATCHES) + "/*/" + SETTLEMENT, settlements, &SettlementDuty::OnSettlement);
    }
    Run("seed data", [&] { SeedData::Apply(database); });
    CatchUp();
    if (options.ticking == GameDutiesOptions::Ticking::Background) {
        // Started last, because the loop uses the other members from its own thread.
        ticker = std::thread([this] { TickLoop(); });
    }
}

GameDuties::~GameDuties()
{
    {
        // Set under the mutex the loop waits with; otherwise the loop could test the flag, miss
        // the wake-up and sleep for another period.
        const std::lock_guard lock(tickMutex);
        stopping = true;
    }
    tickWake.notify_all();
    // With manual ticking there is no thread to join. The join comes before the gate is locked,
    // since a tick in progress needs the gate to finish.
    if (ticker.joinable()) {
        ticker.join();
    }
    // Waits for a duty still running in a trigger. Later triggers find the gate closed and leave
    // the destroyed duties alone.
    const std::lock_guard lock(gate->mutex);
    gate->open = false;
}

template <class Duty>
void GameDuties::Watch(const std::string& instance, const std::string& pattern, Duty& duty,
    void (Duty::*handler)(const WriteEvent&))
{
    // The trigger holds the gate, not this object: once closed it touches nothing.
    database.AddWriteTrigger(instance, pattern, [gate = gate, &duty, handler](const WriteEvent& event) {
        // The reference to duty is valid only while the gate is open, so the test and the call
        // share one lock.
        const std::lock_guard lock(gate->mutex);
        if (gate->open) {
            engine::RunGuardedDescribed(
                [&] { return "duty for " + event.path.ToString(); }, [&] { (duty.*handler)(event); });
        }
    });
}

// Each step has its own Run, so a failure in one is logged and the next still goes ahead.
void GameDuties::CatchUp()
{
    // What was left waiting when the server last stopped: each duty acts on it once.
    Run("weekly reset", [&] { weekly.CheckDue(); });
    Run("waiting requests", [&] { pairing.CatchUp(); });
    Run("waiting duels", [&] { duels.CatchUp(); });
    Run("waiting rolls", [&] { rolls.CatchUp(); });
    Run("waiting settlements", [&] { settlements.CatchUp(); });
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

void GameDuties::SetBanned(const std::string& userId, BanState state)
{
    Run("ban flag", [&] {
        // The id becomes part of a path, so it is checked as a key before it is joined.
        realtime::Path::ValidateKey(userId);
        const std::string profile
            = GameKeys::Join(GameKeys::Join(GameKeys::USERS, userId), GameKeys::PROFILE);
        // Without this test, the write would create a profile holding nothing but the flag. The
        // exception ends in Run's log, so the caller is not told.
        if (!database.Read(GameKeys::DEFAULT, profile)) {
            throw std::invalid_argument("no user record for the ban flag");
        }
        database.Set(GameKeys::DEFAULT, GameKeys::Join(profile, GameKeys::BANNED),
            state == BanState::Banned ? realtime::Node::Text(GameKeys::BANNED_VALUE) : nullptr);
    });
}

bool GameDuties::SendPush(const std::string& userId, const std::string& title, const std::string& body)
{
    // Stays false when the gate is closed, the token is missing or a step throws, because it is
    // set only after Send returns.
    bool sent = false;
    Run("push", [&] {
        realtime::Path::ValidateKey(userId);
        const auto token = ValueCheck::TextOr(database.Read(GameKeys::DEFAULT,
            GameKeys::Join(GameKeys::USERS, userId) + "/" + GameKeys::PROFILE + "/" + GameKeys::PUSH_TOKEN));
        if (!token.empty()) {
            push->Send(PushSender::Message{ token, title, body });
            sent = true;
        }
    });
    return sent;
}

void GameDuties::KeepBundleUrl(const std::string& url)
{
    Run("bundle address", [&] { SeedData::KeepBundleUrl(database, url); });
}

void GameDuties::Tick()
{
    Run("weekly reset", [&] { weekly.CheckDue(); });
    Run("stale requests", [&] { pairing.Sweep(); });
    Run("answered duels", [&] { duels.Sweep(); });
    Run("old matches", [&] { cleanup.CheckDue(); });
}

void GameDuties::TickLoop()
{
    std::unique_lock lock(tickMutex);
    // The wait returns false when the period runs out, which leads to a tick, and true once
    // stopping is set, which ends the loop.
    while (!tickWake.wait_for(lock, options.tickPeriod, [this] { return stopping; })) {
        // Released during the tick so that the destructor can set stopping without waiting for the
        // duties. The next period starts after the tick ends.
        lock.unlock();
        Tick();
        lock.lock();
    }
}

} // namespace server
