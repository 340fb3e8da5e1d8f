// The live exchange of a human match: every action of the user goes out as one numbered entry
// under matches/<id>/events (one write in flight, in order, written again when it fails or hangs),
// the opponent's entries come back as the remote channel's O_* events in the opponent's counter
// order, the user's turn ends with the confirmation roll/c, and the backend's next roll hands the
// turn over on both devices. It also keeps the dice skins and the emoji consent in step with the
// record. In a bot match it writes nothing: Done hands the turn to the bot.
//
// The queue and the confirmation run on the shared routine launcher and hold their state in a
// shared outbox, so that leaving the scene right after the last Done still stores the entries and
// the confirmation (and the account gets its CONFIRM_MOVE_RESULT).
//
// The gameplay scene builder adds it on its own object; it needs the current matches database
// (GameMatchHooks::currentMatchesDatabase) for a human match and does nothing without one.
#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/EventHandlerComponent.h"
#include "platform/backend/DataSnapshot.h"
#include "platform/backend/Database.h"
#include "platform/backend/DatabaseReference.h"
#include "platform/backend/ListenerHandle.h"
#include "platform/backend/Task.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

class GameMatch;

enum class MatchEventCode {
    RESIGN = 1,
    ROLL = 2,
    UNDO = 3,
    EMOJI = 4,
    MOVE = 6,
    DOUBLE_OFFERED = 8,
    REDOUBLE = 9,
    DOUBLE_ACCEPTED = 10,
    DOUBLE_REJECTED = 12,
};

class GameActionsCollector : public EventHandlerComponent {
public:
    static constexpr const char* HOST_PREFIX = "h";
    static constexpr const char* GUEST_PREFIX = "g";
    static constexpr const char* CODE_KEY = "ac";
    static constexpr const char* EMOJI_ID_KEY = "id";
    static constexpr const char* TIMESTAMP_KEY = "ts";
    static constexpr const char* RECEIVE_EMOTICONS_KEY = "sets-rec-emoticons";
    static constexpr const char* DEFAULT_DICE_ID = "d-01";

    // A write not answered by then is written again under the same key.
    static constexpr double FROZEN_PUSH_SECONDS = 2.0;
    // After a stored entry, and before any retry (a failing write never spins a frame).
    static constexpr double PUSH_SPACING_SECONDS = 0.2;
    static constexpr double CONFIRM_DELAY_SECONDS = 0.6;
    static constexpr double CONFIRM_AFTER_QUEUE_SECONDS = 0.5;
    static constexpr double CONFIRM_WRITE_WAIT_SECONDS = 10.0;
    static constexpr double ROLL_FETCH_DELAY_SECONDS = 5.0;
    static constexpr double ROLL_READ_WAIT_SECONDS = 10.0;
    static constexpr double EMOJI_COOLDOWN_SECONDS = 3.0;
    static constexpr double RESUME_WINDOW_SECONDS = 1.0;
    static constexpr double RESUME_ROLL_DELAY_SECONDS = 2.0;
    // A roll that hands the user the turn waits at most this long for the opponent's jobs.
    static constexpr double IDLE_QUEUE_WAIT_SECONDS = 5.0;
    // An opponent entry that skips a counter waits this long for the missing ones.
    static constexpr double MISSING_ENTRY_WAIT_SECONDS = 2.0;
    static constexpr double BOT_HANDOVER_SECONDS = 0.01;
    static constexpr double BOT_TURN_START_SECONDS = 1.5;
    static constexpr std::int64_t BOT_TURN_START_MS = 1500;
    static constexpr int PERMISSION_DENIED = -3;

    struct PushEvent {
        bool isRemote = false;
        nlohmann::json data;
        int eventId = 0;
        int order = 0;
        backend::VoidTask oldTask;
        bool isFinished = false;
    };
    struct DelayedRollChangedEventArgs {
        backend::DataSnapshot e;
    };

    // What outlives the scene: the user's queue and counters, and the references they write to.
    struct Outbox {
        std::atomic<int> realOrder{ 0 };
        std::atomic<int> currentEventId{ 0 };
        std::string eventPrefix;
        std::string matchId;
        backend::DatabaseReference eventsRef;
        backend::DatabaseReference rollRef;
        std::deque<PushEvent> queuedPushEvents;
        bool pushing = false;
    };

    GameActionsCollector();
    ~GameActionsCollector() override;

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

    // Queues one entry of the user's (the counter and the order rise by one).
    void Queue(MatchEventCode code, nlohmann::json payload = nlohmann::json::object());
    // Reads one child of events, as the listener hands it over.
    void OnEventAdded(const backend::DataSnapshot& entry);
    // A value of roll, as the listener hands it over.
    void OnRollChanged(const backend::DataSnapshot& roll);
    std::size_t QueuedCount() const { return outbox->queuedPushEvents.size(); }

    std::shared_ptr<GameMatch> match;
    bool opponentAcceptsChats = true;
    bool canSendEmoticons = true;
    std::set<std::string> eventIdsHandled;
    std::optional<DelayedRollChangedEventArgs> delayedRollChangedEventArgs;
    float resumeTime = 0.0f;
    std::shared_ptr<Outbox> outbox = std::make_shared<Outbox>();

protected:
    void Start() override;
    void OnDestroy() override;
    void OnAppPause(bool paused) override;

private:
    bool IsLive() const;
    void Attach(backend::Database database);
    void RemoveListeners();
    void HandleOpponentEntry(const std::string& key, const nlohmann::json& value);
    void RaiseRemote(const std::string& key, const nlohmann::json& value);
    void ApplyHeldEntries(bool skipMissing);
    void ApplyRoll(const backend::DataSnapshot& roll);
    engine::Routine ApplyRollWhenReady(std::shared_ptr<GameMatch> owner);
    void AdoptRoll(const nlohmann::json& roll);
    void OnDoneClicked();
    void HandBotTurn();
    void SendEmoji(const std::any& data);
    void WriteChatConsent();

    static void TryPush(const std::shared_ptr<Outbox>& box);
    static engine::Routine PushRoutine(std::shared_ptr<Outbox> box);
    static engine::Routine ConfirmMove(std::shared_ptr<Outbox> box, std::shared_ptr<GameMatch> owner,
        double limitSeconds, engine::Handle<GameActionsCollector> self);
    static engine::Routine FetchRoll(std::shared_ptr<Outbox> box, std::shared_ptr<GameMatch> owner,
        engine::Handle<GameActionsCollector> self);

    backend::DatabaseReference opponentChatRef;
    backend::DatabaseReference opponentDiceRef;
    backend::DatabaseReference userDiceRef;
    backend::DatabaseReference userChatRef;
    std::vector<backend::ListenerHandle> listeners;
    // The opponent's entries by counter, waiting for a lower counter still missing.
    std::map<int, std::pair<std::string, nlohmann::json>> heldEntries;
    int nextOpponentCounter = 1;
    std::uint64_t heldGeneration = 0;
    // The latest roll waiting to be adopted, and whether a routine waits for it.
    std::optional<nlohmann::json> pendingRoll;
    bool rollWaiting = false;
};
