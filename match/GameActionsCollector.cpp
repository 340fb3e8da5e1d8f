// The entries out, the entries in, the confirmation and the roll of a human match.
#include "match/GameActionsCollector.h"

#include <fmt/format.h>

#include <charconv>

#include "core/ActionQueue.h"
#include "core/AppPreferences.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "core/TimestampResolver.h"
#include "match/ChatEmoji.h"
#include "match/DoubleState.h"
#include "match/GameController.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "match/MatchRecord.h"
#include "match/MoveRecord.h"
#include "match/RollRecord.h"
#include "match/TransmittedEvent.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/realtime/NodeJson.h"
#include "platform/ui/popup/Popup.h"

namespace {

constexpr int HIDE = static_cast<int>(ui::PopupAction::Hide);

// Seconds on the engine's real-time clock, used for waits and limits here; roll and offer times
// are server milliseconds and must not be mixed with it.
double Now()
{
    return engine::Time::RealtimeSinceStartup();
}

// A missing node becomes a JSON null, which the is_object checks of the callers then turn away.
nlohmann::json ToJson(const backend::DataSnapshot& snapshot)
{
    return snapshot.Exists() ? realtime::NodeJson::ToJson(snapshot.Node()) : nlohmann::json();
}

// The counter of an entry key of the given side ("g12" gives 12); none for another form.
std::optional<int> CounterOf(std::string_view key)
{
    int counter = 0;
    const auto* end = key.data() + key.size();
    if (key.size() < 2) {
        return std::nullopt;
    }
    const auto [at, error] = std::from_chars(key.data() + 1, end, counter);
    // The whole rest of the key must be a positive number: "g12" gives 12, while "g", "g1x" and
    // "g0" give none, as does a number too large for an int. The first letter is not checked here.
    if (error != std::errc() || at != end || counter < 1) {
        return std::nullopt;
    }
    return counter;
}

std::optional<std::int64_t> LongOf(const nlohmann::json& value)
{
    // A value that cannot be converted becomes an empty optional, so a malformed entry is handled
    // by the caller's own branch and does not throw out of a database listener.
    try {
        return ExtensionMethods::ToLong(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Raised for the entries of both sides: for the user's once the write has succeeded, for the
// opponent's when the entry is applied. The sender is null because PushRoutine may outlive the
// collector.
void Transmitted(const nlohmann::json& value, const std::string& key, int order, bool fromHost)
{
    auto transmitted = std::make_shared<TransmittedEvent>();
    transmitted->eventId = key;
    transmitted->order = order;
    transmitted->fromHost = fromHost;
    transmitted->data = value;
    Events::ariseHandlers<Events::EVENT_TRANSMITTED>(nullptr, std::move(transmitted));
}

// The opponent's point n is the user's 25 - n; the bar and the tray carry no meaningful number.
RemoteSide::RemoteMove Mirrored(RemoteSide::RemoteMove move)
{
    // Both players number the points from their own side, so the opponent's move from 24 to 18
    // becomes one from 1 to 7 on the user's board.
    move.sourceNumber = 25 - move.sourceNumber;
    move.destNumber = 25 - move.destNumber;
    return move;
}

} // namespace

GameActionsCollector::GameActionsCollector() = default;

GameActionsCollector::~GameActionsCollector()
{
    RemoveListeners();
}

// False for a bot match and until Attach has set the references. Sending goes through this check,
// so without a matches database the user's entries are dropped and not queued.
bool GameActionsCollector::IsLive() const
{
    return match && !match->isBot && outbox->eventsRef.IsValid() && !outbox->matchId.empty();
}

void GameActionsCollector::Start()
{
    match = GameMatchHooks::CurrentMatch();
    Logger::Log(fmt::format("GAC:IsBot: {}", match && match->isBot));
    if (!match || match->isBot) {
        return;
    }
    // The prefix does double duty: it starts the keys of the user's entries and names the user's
    // side in the roll. It is set before the database check, as later comparisons with the turn
    // depend on it.
    outbox->eventPrefix = match->isHost ? HOST_PREFIX : GUEST_PREFIX;
    if (!GameMatchHooks::currentMatchesDatabase) {
        Logger::LogWarning("GAC: no matches database, the match is not exchanged");
        return;
    }
    Attach(GameMatchHooks::currentMatchesDatabase());
}

void GameActionsCollector::Attach(backend::Database database)
{
    Outbox& box = *outbox;
    box.matchId = match->matchId;
    const std::string userId = GameMatchHooks::UserId();
    const std::string opponentId = match->GetOpponentId();
    box.eventsRef = database.GetReference(MatchRecord::EventsPath(box.matchId));
    box.rollRef = database.GetReference(MatchRecord::RollPath(box.matchId));
    opponentChatRef = database.GetReference(MatchRecord::ChatPath(box.matchId, opponentId));
    opponentDiceRef = database.GetReference(MatchRecord::DicePath(box.matchId, opponentId));
    userDiceRef = database.GetReference(MatchRecord::DicePath(box.matchId, userId));
    userChatRef = database.GetReference(MatchRecord::ChatPath(box.matchId, userId));

    // Just a refusal is written here. A user who accepts emoji writes nothing at the start, and
    // later changes go through WriteChatConsent.
    if (AppPreferences::GetInt(RECEIVE_EMOTICONS_KEY, 1) != 1) {
        userChatRef.SetValueAsync(false);
    }
    if (const std::string dice = GameMatchHooks::DefaultDice(); !dice.empty() && dice != DEFAULT_DICE_ID) {
        userDiceRef.SetValueAsync(dice);
    }
    // The callbacks hold a handle and not `this`, so one that arrives after the component is gone
    // finds the handle empty and does nothing. Each listener body gets the live collector passed
    // in.
    const engine::Handle<GameActionsCollector> self = GetHandle<GameActionsCollector>();
    const auto guarded = [self](auto body) {
        return [self, body](const backend::DatabaseEvent& event) {
            if (event.error) {
                // The listener has ended: the match hears no more of this path.
                Logger::LogError("GAC: a listener was refused: " + event.error->message);
            } else if (self) {
                body(*self, event.snapshot);
            }
        };
    };
    listeners.push_back(box.eventsRef.OnChildAdded(
        guarded([](GameActionsCollector& gac, const backend::DataSnapshot& entry) { gac.OnEventAdded(entry); })));
    listeners.push_back(opponentChatRef.OnValueChanged(
        guarded([](GameActionsCollector& gac, const backend::DataSnapshot& value) {
            // A missing or non-boolean value leaves the present setting as it is.
            if (value.Exists() && value.Kind() == backend::ValueKind::Bool) {
                Logger::Log(fmt::format("GAC:OpponentChatStateChanged. Accepts:? {}", value.GetValue().AsBool()));
                gac.opponentAcceptsChats = value.GetValue().AsBool();
            }
        })));
    listeners.push_back(box.rollRef.OnValueChanged(
        guarded([](GameActionsCollector& gac, const backend::DataSnapshot& roll) { gac.OnRollChanged(roll); })));
    listeners.push_back(opponentDiceRef.OnValueChanged(
        guarded([](GameActionsCollector& gac, const backend::DataSnapshot& value) {
            // The text kind is checked before AsText is used, and a finished match keeps the dice
            // it was played with.
            if (!value.Exists() || value.Kind() != backend::ValueKind::Text || gac.match->gameFinished) {
                return;
            }
            Logger::Log("GAC:OpponentDiceChanged: " + value.GetValue().AsText());
            gac.match->opponentDice = value.GetValue().AsText();
            Events::ariseRemoteHandlers<Events::O_DEFAULT_DICE_CHANGED>(&gac, gac.match->opponentDice);
        })));
    listeners.push_back(userDiceRef.OnValueChanged(
        guarded([](GameActionsCollector& gac, const backend::DataSnapshot& value) {
            // Unlike the opponent's dice, the user's are also ignored until the turn is decided,
            // and no event is raised for them.
            if (!value.Exists() || value.Kind() != backend::ValueKind::Text || !gac.match->turnDecided
                || gac.match->gameFinished) {
                return;
            }
            Logger::Log("GAC:UserDiceChanged: " + value.GetValue().AsText());
            gac.match->userDice = value.GetValue().AsText();
        })));
}

void GameActionsCollector::RemoveListeners()
{
    for (auto& listener : listeners) {
        listener.Remove();
    }
    listeners.clear();
}

void GameActionsCollector::OnDestroy()
{
    if (!listeners.empty()) {
        Logger::Log("GAC: removing the listeners with the scene");
    }
    RemoveListeners();
}

void GameActionsCollector::OnAppPause(bool paused)
{
    if (!paused) {
        // Just the resume is noted. ApplyRollWhenReady reads this time to tell a roll that arrives
        // right after the app came back; 0 means the app has not been resumed.
        resumeTime = static_cast<float>(Now());
    }
}

// ---- Writing the user's entries ----

void GameActionsCollector::Queue(MatchEventCode code, nlohmann::json payload)
{
    if (!IsLive()) {
        return;
    }
    // On a null payload this assignment creates the JSON object, so entries that carry nothing but
    // their code need no payload from the caller.
    payload[CODE_KEY] = static_cast<int>(code);
    PushEvent entry;
    // Two counters run here. The first numbers the user's own entries and forms the key the
    // opponent orders them by; the second is shared with the opponent's entries and gives the
    // order in which this device handled both.
    entry.eventId = ++outbox->currentEventId;
    entry.order = ++outbox->realOrder;
    entry.data = std::move(payload);
    outbox->queuedPushEvents.push_back(std::move(entry));
    TryPush(outbox);
}

void GameActionsCollector::TryPush(const std::shared_ptr<Outbox>& box)
{
    // One routine at a time empties the queue, which keeps the entries in order. An entry queued
    // while it runs needs no new routine, because the running loop picks it up.
    if (box->pushing) {
        return;
    }
    if (box->queuedPushEvents.empty()) {
        Logger::LogWarning("GAC:push: no event to push");
        return;
    }
    box->pushing = true;
    Events::LaunchRoutine(PushRoutine(box));
}

// Works on the shared outbox and not on the collector, so entries still waiting go out even if the
// scene and its component are destroyed meanwhile. An entry leaves the queue when its write
// succeeds or is refused by the rules.
engine::Routine GameActionsCollector::PushRoutine(std::shared_ptr<Outbox> box)
{
    while (!box->queuedPushEvents.empty()) {
        // This reference is held across the waits below, so no other code may remove or replace
        // the front entry; Queue just appends behind it.
        PushEvent& head = box->queuedPushEvents.front();
        const std::string key = box->eventPrefix + std::to_string(head.eventId);
        Logger::Log(fmt::format(
            "EventPushAt: matches/{}/events/{},  data: {}", box->matchId, key, head.data.dump()));
        // The key comes from the entry's own number, so a retry writes the same place again and
        // cannot leave the opponent a second copy.
        const backend::VoidTask write
            = box->eventsRef.Child(key).SetValueAsync(backend::Value(realtime::NodeJson::FromJson(head.data)));
        head.oldTask = write;
        // Only this latest write is looked at: a superseded attempt's late answer is ignored.
        auto answered = ExtensionMethods::WaitFor(write, FROZEN_PUSH_SECONDS);
        co_await answered;
        // No answer within FROZEN_PUSH_SECONDS: the entry is still at the front, so the next pass
        // sends it again at once.
        if (!write.IsCompleted()) {
            Logger::LogWarning("GAC:push frozen push detected: retrying...");
            continue;
        }
        Logger::Log("GAC:push: PushTaskResult");
        if (write.IsFaulted() || write.IsCanceled()) {
            const auto error = write.Error();
            Logger::LogError("GAC:push: EventPushError: " + (error ? error->message : std::string("cancelled")));
            if (error && error->code == PERMISSION_DENIED) {
                // The rules will never take it: dropped, so the entries after it and the
                // confirmation still go out.
                Logger::LogError("GAC:push: entry refused, dropped: " + key);
                box->queuedPushEvents.pop_front();
            }
            // After any other error the entry stays at the front and is retried after this pause,
            // so a lasting failure does not make the loop spin.
            auto spacing = engine::WaitRealSeconds(PUSH_SPACING_SECONDS);
            co_await spacing;
            continue;
        }
        Logger::Log("GAC:push: push successful");
        // The entry is moved out before pop_front destroys it, because the report and the log
        // below still need its data.
        PushEvent stored = std::move(head);
        stored.isFinished = true;
        box->queuedPushEvents.pop_front();
        Transmitted(stored.data, key, stored.order, box->eventPrefix == HOST_PREFIX);
        Logger::Log("EventPushSuccess: " + stored.data.dump());
        auto spacing = engine::WaitRealSeconds(PUSH_SPACING_SECONDS);
        co_await spacing;
    }
    // No wait lies between finding the queue empty and clearing the flag, so an entry cannot slip
    // in unseen; the next Queue call starts a fresh routine.
    box->pushing = false;
}

// ---- Reading the opponent's entries ----

void GameActionsCollector::OnEventAdded(const backend::DataSnapshot& entry)
{
    const std::string& key = entry.Key();
    // The set makes each key count once, so an entry reported again is not played twice. The
    // user's own keys are recorded too and then skipped, since those actions have already happened
    // on this board.
    if (!eventIdsHandled.insert(key).second) {
        return;
    }
    if (key.rfind(outbox->eventPrefix, 0) == 0) {
        return;
    }
    const std::optional<int> counter = CounterOf(key);
    if (!counter) {
        Logger::LogWarning("GAC: an entry with an unknown key is ignored: " + key);
        return;
    }
    // Applied in the opponent's counter order, whatever order the keys arrive or sort in.
    heldEntries[*counter] = { key, ToJson(entry) };
    ApplyHeldEntries(false);
    if (!heldEntries.empty()) {
        // Each arrival that leaves entries held starts a new wait and outdates the earlier one. If
        // 5 and then 6 are held while 4 is missing, the timer started for 5 finds another
        // generation and does nothing; the one started for 6 goes on without 4.
        const std::uint64_t generation = ++heldGeneration;
        const engine::Handle<GameActionsCollector> self = GetHandle<GameActionsCollector>();
        ExtensionMethods::DoAfter(MISSING_ENTRY_WAIT_SECONDS, [self, generation] {
            if (self && self->heldGeneration == generation && !self->heldEntries.empty()) {
                Logger::LogWarning(fmt::format("GAC: entries before {} never came; going on",
                    self->heldEntries.begin()->second.first));
                self->ApplyHeldEntries(true);
            }
        });
    }
}

// Plays the held entries from the lowest counter up and stops at the first gap. If 3 is expected
// and 4 and 5 are held, nothing happens until 3 arrives, and then all three run in order. With
// skipMissing the gaps are ignored and everything held is played.
void GameActionsCollector::ApplyHeldEntries(bool skipMissing)
{
    while (!heldEntries.empty()) {
        auto first = heldEntries.begin();
        if (first->first > nextOpponentCounter && !skipMissing) {
            return;
        }
        // Key and value are copied because the map node is erased before the handler runs. The
        // queue and the expected counter are therefore up to date if a handler causes another
        // call.
        const auto [key, value] = first->second;
        nextOpponentCounter = std::max(nextOpponentCounter, first->first) + 1;
        heldEntries.erase(first);
        HandleOpponentEntry(key, value);
    }
}

void GameActionsCollector::HandleOpponentEntry(const std::string& key, const nlohmann::json& value)
{
    // By now the counter has moved on, so an entry without a code is dropped without holding up
    // those behind it.
    if (!value.is_object() || !value.contains(CODE_KEY)) {
        Logger::LogWarning("GAC: an entry without a code is ignored: " + key);
        return;
    }
    // The sender is the other side, so the entry is the host's exactly when the user's own prefix
    // is not the host prefix.
    Transmitted(value, key, ++outbox->realOrder, outbox->eventPrefix != HOST_PREFIX);
    RaiseRemote(key, value);
}

// Translates an entry's code into the remote event that the rest of the match listens to. Codes
// that are not listed raise nothing.
void GameActionsCollector::RaiseRemote(const std::string& key, const nlohmann::json& value)
{
    const std::optional<std::int64_t> code = LongOf(value[CODE_KEY]);
    if (!code) {
        Logger::LogWarning("GAC: an entry with an unreadable code is ignored: " + key);
        return;
    }
    // The time of an offer is what its answer clock runs from. A missing or unreadable time is
    // replaced by the server's present time, so the clock starts on arrival.
    const auto timestampOrNow = [&] {
        const auto ts = value.contains(TIMESTAMP_KEY) ? LongOf(value[TIMESTAMP_KEY]) : std::nullopt;
        return ts.value_or(TimestampResolver::GetServerCurrentTimestamp());
    };
    switch (static_cast<MatchEventCode>(*code)) {
    case MatchEventCode::RESIGN:
        Events::ariseRemoteHandlers<Events::O_RESIGNED>(this);
        break;
    case MatchEventCode::ROLL:
        Events::ariseRemoteHandlers<Events::O_DICE_ROLLED>(this);
        break;
    case MatchEventCode::UNDO:
        Events::ariseRemoteHandlers<Events::O_UNDO>(this);
        break;
    case MatchEventCode::EMOJI:
        // The setting is read on arrival, so switching emoji off takes effect even if the opponent
        // has not yet seen the new consent. The type is checked first because get would throw on a
        // value that is not text.
        if (AppPreferences::GetInt(RECEIVE_EMOTICONS_KEY, 1) == 1 && value.contains(EMOJI_ID_KEY)
            && value[EMOJI_ID_KEY].is_string()) {
            Events::ariseRemoteHandlers<Events::O_EMOJI_RECEIVED>(this, value[EMOJI_ID_KEY].get<std::string>());
        }
        break;
    case MatchEventCode::MOVE:
        Logger::Log("CheckerMoveId: " + key);
        try {
            Events::ariseRemoteHandlers<Events::O_CHECKER_MOVED>(
                this, Mirrored(ExtensionMethods::DeserializeMoveRecord(value)));
        } catch (const std::invalid_argument& error) {
            Logger::LogInconsistency("GAC: a malformed move is ignored: " + key + ": " + error.what());
        }
        break;
    case MatchEventCode::DOUBLE_OFFERED:
        Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFERED>(this, timestampOrNow());
        break;
    case MatchEventCode::REDOUBLE:
        // The three answers to a double share one event: 2 for a redouble, 1 for an acceptance and
        // -1 for a rejection.
        Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFER_RESPONSE>(this, 2);
        break;
    case MatchEventCode::DOUBLE_ACCEPTED: {
        const GameController* controller = GameController::instance.Get();
        // An acceptance that finds the cube already on the opponent's side raises nothing. If
        // there is no controller or cube state to ask, the event goes out.
        if (controller == nullptr || !controller->doubleState || !controller->doubleState->IsOpponentTurn()) {
            Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFER_RESPONSE>(this, 1);
        }
        break;
    }
    case MatchEventCode::DOUBLE_REJECTED:
        Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFER_RESPONSE>(this, -1);
        break;
    default:
        break;
    }
}

// ---- Following the roll ----

void GameActionsCollector::OnRollChanged(const backend::DataSnapshot& roll)
{
    // A roll is applied once it is decided who starts. One that arrives earlier is held, a later
    // one replacing it, and handleEvent passes it in again when one of the start popups hides.
    if (match && match->turnDecided && roll.Exists() && !match->gameFinished) {
        ApplyRoll(roll);
        return;
    }
    Logger::Log("GAC:RollChangedEvent ignored....");
    if (match && !match->turnDecided && !match->gameFinished) {
        delayedRollChangedEventArgs = DelayedRollChangedEventArgs{ roll };
    }
}

void GameActionsCollector::ApplyRoll(const backend::DataSnapshot& roll)
{
    nlohmann::json value = ToJson(roll);
    // A roll without its first die is skipped quietly; the listener covers the whole roll node, so
    // it can see it in such a state.
    if (!value.is_object() || !value.contains(RollRecord::FIRST_KEY)) {
        return;
    }
    const std::string side = value.value(RollRecord::TURN_KEY, nlohmann::json()).is_string()
        ? value[RollRecord::TURN_KEY].get<std::string>()
        : std::string();
    if (!RollRecord::IsSide(side)) {
        Logger::LogWarning("GAC: a roll without a side is ignored");
        return;
    }
    // The side to move changes with each new roll, so the same side means this roll is already in
    // play. This also stops the echo of the confirmation, which is written under the same node and
    // wakes the listener again.
    if (side == match->dice.turn) {
        Logger::Log("GAC:NeutralTurn");
        return;
    }
    // The newest roll replaces one still waiting, and the routine already under way will take it;
    // starting a second would adopt rolls side by side.
    pendingRoll = std::move(value);
    if (!rollWaiting) {
        rollWaiting = true;
        StartRoutine(ApplyRollWhenReady(match));
    }
}

engine::Routine GameActionsCollector::ApplyRollWhenReady(std::shared_ptr<GameMatch> owner)
{
    const float sinceResume = static_cast<float>(Now()) - resumeTime;
    // Shortly after a resume the opponent's entries may still be coming in, so a roll that arrives
    // during the opponent's turn is held back a little. A resumeTime of 0 skips this.
    if (!owner->isMyTurn && resumeTime > 0.0f && sinceResume < RESUME_WINDOW_SECONDS) {
        Logger::Log(fmt::format("GAC: secondsSinceResume {}", sinceResume));
        auto later = engine::WaitRealSeconds(RESUME_ROLL_DELAY_SECONDS);
        co_await later;
    }
    // The turn comes to the user only once the opponent's moves have been played on the board.
    const std::string userSide = outbox->eventPrefix;
    const bool toUser = pendingRoll && pendingRoll->value(RollRecord::TURN_KEY, "") == userSide;
    if (toUser) {
        // The time limit keeps a stuck animation job from withholding the turn for good, and a
        // missing queue counts as idle. A roll for the opponent does not wait here.
        const double limit = Now() + IDLE_QUEUE_WAIT_SECONDS;
        auto idle = engine::WaitUntil([limit] {
            const ActionQueue* queue = ActionQueue::instance.Get();
            return queue == nullptr || !queue->HasActiveJob() || Now() > limit;
        });
        co_await idle;
    }
    // Cleared before the roll is adopted, so a roll that arrives while the TURN_CHANGED handlers
    // run can start its own routine.
    rollWaiting = false;
    if (pendingRoll && !owner->gameFinished) {
        const nlohmann::json roll = std::move(*pendingRoll);
        // Moving the value out leaves the optional still set, so it has to be reset or the old
        // roll would look pending.
        pendingRoll.reset();
        // The turn is compared again because both the pending roll and the match may have changed
        // during the waits.
        if (roll.value(RollRecord::TURN_KEY, "") == owner->dice.turn) {
            Logger::Log("GAC:NeutralTurn");
        } else {
            AdoptRoll(roll);
        }
    }
}

void GameActionsCollector::AdoptRoll(const nlohmann::json& roll)
{
    const auto first = LongOf(roll[RollRecord::FIRST_KEY]);
    const auto second = roll.contains(RollRecord::SECOND_KEY) ? LongOf(roll[RollRecord::SECOND_KEY]) : std::nullopt;
    // Both dice are checked before any field of the match is touched, so an unreadable roll leaves
    // the present turn whole.
    if (!first || !second || !RollRecord::IsDie(static_cast<int>(*first))
        || !RollRecord::IsDie(static_cast<int>(*second))) {
        Logger::LogWarning("GAC: a roll with unreadable dice is ignored: " + roll.dump());
        return;
    }
    std::optional<std::int64_t> ts
        = roll.contains(RollRecord::TIMESTAMP_KEY) ? LongOf(roll[RollRecord::TIMESTAMP_KEY]) : std::nullopt;
    if (!ts || *ts <= 0) {
        // Without its time the clock would start at zero and the turn be lost at once.
        Logger::LogWarning("GAC: a roll without its time counts from now");
        ts = TimestampResolver::GetServerCurrentTimestamp();
    }
    const std::string side = roll[RollRecord::TURN_KEY].get<std::string>();
    match->dice.numbers = { static_cast<int>(*first), static_cast<int>(*second) };
    match->dice.turn = side;
    match->rollTimestamp = *ts;
    Logger::LogWarning(fmt::format("GAC:RollNumsEvent: 1: {}, 2: {}, turn: {}", *first, *second, side));
    // The match is brought fully up to date before TURN_CHANGED goes out, because its handlers
    // work from these fields.
    match->isMyTurn = side == outbox->eventPrefix;
    // A roll held from before the start is now outdated; left in place, it would be replayed when
    // a start popup hides.
    delayedRollChangedEventArgs.reset();
    Events::ariseHandlers<Events::TURN_CHANGED>(this);
}

// ---- Ending the user's turn ----

void GameActionsCollector::OnDoneClicked()
{
    if (!match) {
        return;
    }
    // A bot match has no roll node to confirm, so the turn is handed over locally after a pause. A
    // human match writes a confirmation and then waits for the next roll to come from the
    // database.
    if (match->isBot) {
        const engine::Handle<GameActionsCollector> self = GetHandle<GameActionsCollector>();
        ExtensionMethods::DoAfter(BOT_HANDOVER_SECONDS, [self] {
            if (self) {
                self->HandBotTurn();
            }
        });
        return;
    }
    if (!IsLive()) {
        return;
    }
    Logger::Log("GAC: DoneClicked");
    const GameController* controller = GameController::instance.Get();
    // The confirmation may be retried for as long as the board's action and global time together,
    // counted from the start of ConfirmMove.
    const double limitSeconds = controller != nullptr
        ? static_cast<double>(controller->BackgammonBoard.ActionTime + controller->BackgammonBoard.GlobalTime)
        : 0.0;
    // The outbox and the match are shared with the delayed work, so the confirmation still goes
    // out if the scene closes during the delay. The handle serves just the later roll read, which
    // needs a living collector.
    const std::shared_ptr<Outbox> box = outbox;
    const std::shared_ptr<GameMatch> owner = match;
    const engine::Handle<GameActionsCollector> self = GetHandle<GameActionsCollector>();
    ExtensionMethods::DoAfter(CONFIRM_DELAY_SECONDS,
        [box, owner, limitSeconds, self] { Events::LaunchRoutine(ConfirmMove(box, owner, limitSeconds, self)); });
}

void GameActionsCollector::HandBotTurn()
{
    // Checked here as well as in the later callback, because the game can end during either pause.
    if (match->gameFinished) {
        Logger::Log("GAC: DoneClicked and GameFinished");
        return;
    }
    match->isMyTurn = false;
    match->Roll();
    const std::shared_ptr<GameMatch> owner = match;
    const engine::Handle<GameActionsCollector> self = GetHandle<GameActionsCollector>();
    ExtensionMethods::DoAfter(BOT_TURN_START_SECONDS, [owner, self] {
        if (self && !owner->gameFinished) {
            // The roll was stamped before this pause, so its time is moved forward to keep the
            // pause from being charged to the bot's clock.
            owner->rollTimestamp += BOT_TURN_START_MS;
            Events::ariseHandlers<Events::TURN_CHANGED>(self.Get());
        }
    });
}

// Waits for the queue to drain, writes the confirmation and reports the outcome through
// CONFIRM_MOVE_RESULT: false when the time runs out or the rules refuse it, true when it goes
// through. Other errors are retried until the limit.
engine::Routine GameActionsCollector::ConfirmMove(std::shared_ptr<Outbox> box,
    std::shared_ptr<GameMatch> owner, double limitSeconds, engine::Handle<GameActionsCollector> self)
{
    const double limit = Now() + limitSeconds;
    Logger::Log("ConfirmEventProfix: " + box->eventPrefix);
    if (!box->queuedPushEvents.empty()) {
        Logger::LogWarning(fmt::format("GAC:push: ConfirmSuspended due to events: confirm is the last event that "
                                       "the opponent must see: currentEvents={}",
            box->queuedPushEvents.size()));
        // The confirmation passes the turn on, so the moves must reach the opponent first. If the
        // limit passes before the queue is empty, the first check in the loop below reports
        // failure and nothing is confirmed.
        auto drained = engine::WaitUntil([box, limit] { return box->queuedPushEvents.empty() || Now() > limit; });
        co_await drained;
        Logger::Log("GAC:push: ConfirmSuspend rekeased");
        auto settle = engine::WaitRealSeconds(CONFIRM_AFTER_QUEUE_SECONDS);
        co_await settle;
    }
    for (;;) {
        if (!owner) {
            Logger::LogError("ConfirmError Match404: ");
            Events::ariseHandlers<Events::CONFIRM_MOVE_RESULT>(nullptr, false);
            co_return;
        }
        if (Now() > limit) {
            Logger::LogError("ConfirmError timeout");
            Events::ariseHandlers<Events::CONFIRM_MOVE_RESULT>(nullptr, false);
            co_return;
        }
        // The value is the user's side, the same on each attempt, so a repeated write changes
        // nothing.
        const backend::VoidTask write = box->rollRef.Child(RollRecord::CONFIRMATION_KEY).SetValueAsync(box->eventPrefix);
        auto written = ExtensionMethods::WaitFor(write, CONFIRM_WRITE_WAIT_SECONDS);
        co_await written;
        if (write.IsFaulted() || write.IsCanceled()) {
            const auto error = write.Error();
            if (error && error->code == PERMISSION_DENIED) {
                // A result held until this answer is applied all the same.
                Logger::LogWarning("ConfirmError PermissionDenied");
                Events::ariseHandlers<Events::CONFIRM_MOVE_RESULT>(nullptr, false);
                co_return;
            }
            Logger::LogError("ConfirmError: " + (error ? error->message : std::string("cancelled")));
            auto spacing = engine::WaitRealSeconds(PUSH_SPACING_SECONDS);
            co_await spacing;
            continue;
        }
        Logger::Log("ConfirmWasSuccessful");
        Events::ariseHandlers<Events::CONFIRM_MOVE_RESULT>(nullptr, true);
        // The listener normally brings the next roll. This delayed read covers the case where it
        // has not done so.
        Events::LaunchRoutine(FetchRoll(box, owner, self));
        co_return;
    }
}

engine::Routine GameActionsCollector::FetchRoll(
    std::shared_ptr<Outbox> box, std::shared_ptr<GameMatch> owner, engine::Handle<GameActionsCollector> self)
{
    auto later = engine::WaitRealSeconds(ROLL_FETCH_DELAY_SECONDS);
    co_await later;
    // If the turn has already passed, the listener delivered the roll and there is nothing to
    // fetch.
    if (!owner->isMyTurn || owner->gameFinished) {
        Logger::Log("GAC: ManualRollFetchIgnoed");
        co_return;
    }
    const backend::Task<backend::DataSnapshot> read = box->rollRef.GetValueAsync();
    auto answered = ExtensionMethods::WaitFor(read, ROLL_READ_WAIT_SECONDS);
    co_await answered;
    if (!read.IsCompletedSuccessfully()) {
        const auto error = read.Error();
        if (error) {
            ExtensionMethods::LogAll(*error);
        } else {
            Logger::LogError("GAC: the roll read did not answer");
        }
        co_return;
    }
    // The turn is checked again because the listener may have been faster than the read, and the
    // collector may be gone by now. The roll then takes the same path as one from the listener,
    // with the same checks.
    if (self && owner->isMyTurn) {
        self->ApplyRoll(read.Result());
    }
}

// ---- Emoji and the rest ----

void GameActionsCollector::SendEmoji(const std::any& data)
{
    const ChatEmoji* emoji = Events::DataOf<Events::EMOJI_CLICKED>(data);
    // Nothing is sent when the opponent declines emoji, during the cooldown, or outside a live
    // match, and such a click does not start a cooldown.
    if (emoji == nullptr || !opponentAcceptsChats || !canSendEmoticons || !IsLive()) {
        return;
    }
    canSendEmoticons = false;
    const engine::Handle<GameActionsCollector> self = GetHandle<GameActionsCollector>();
    ExtensionMethods::DoAfter(EMOJI_COOLDOWN_SECONDS, [self] {
        if (self) {
            self->canSendEmoticons = true;
        }
    });
    Queue(MatchEventCode::EMOJI, { { EMOJI_ID_KEY, emoji->EmojiId } });
}

void GameActionsCollector::WriteChatConsent()
{
    Logger::Log("RecEmoticonsChanged: ");
    if (!IsLive()) {
        return;
    }
    // Both answers are written here, since switching emoji back on must replace the earlier
    // refusal that the opponent's listener has seen.
    const backend::VoidTask write = userChatRef.SetValueAsync(AppPreferences::GetInt(RECEIVE_EMOTICONS_KEY, 1) == 1);
    write.ContinueWith([](const backend::VoidTask& done) {
        if (done.IsCompletedSuccessfully()) {
            Logger::Log("EmotiStateChanged");
        } else {
            const auto error = done.Error();
            Logger::LogError("ChangeEmotiStateErr " + (error ? error->message : std::string()));
        }
    });
}

// Turns the local player's actions into queued entries; Queue drops them when the match is not
// live, so the cases need not check for a bot.
void GameActionsCollector::handleEvent(EventSender sender, int eventId, const std::any& data)
{
    // Offers and redoubles carry the server time, because the other side runs the answer clock
    // from it. Acceptances and rejections go without one.
    const auto now = [] { return nlohmann::json{ { TIMESTAMP_KEY, TimestampResolver::GetServerCurrentTimestamp() } }; };
    switch (eventId) {
    case Events::RESIGN_CLICKED:
        Queue(MatchEventCode::RESIGN);
        break;
    case Events::ROLL_CLICKED:
        Queue(MatchEventCode::ROLL);
        break;
    case Events::MOVE_UNDONE: {
        const auto& record = Events::DataOf<Events::MOVE_UNDONE>(data);
        // An undo of the opponent's move, played here, is not the user's to send.
        if (match && match->isMyTurn && record && record->isUserChecker) {
            Queue(MatchEventCode::UNDO);
        }
        break;
    }
    case Events::CHECKER_MOVED: {
        const auto& record = Events::DataOf<Events::CHECKER_MOVED>(data);
        // The opponent's moves are played on this board too and raise the same event; without the
        // isUserChecker test they would be sent back as the user's own.
        if (record && record->isUserChecker && IsLive()) {
            nlohmann::json payload = nlohmann::json::object();
            ExtensionMethods::WriteTo(record->ToWire(), payload);
            Queue(MatchEventCode::MOVE, std::move(payload));
        }
        break;
    }
    case Events::EMOJI_CLICKED:
        SendEmoji(data);
        break;
    case Events::DOUBLE_CLICKED:
        Queue(MatchEventCode::DOUBLE_OFFERED, now());
        break;
    case Events::DOUBLE_OFFER_REDOUBLE_CLICKED:
        Queue(MatchEventCode::REDOUBLE, now());
        break;
    case Events::DOUBLE_OFFER_ACCEPTED:
        Queue(MatchEventCode::DOUBLE_ACCEPTED);
        break;
    case Events::DOUBLE_OFFER_REJECT_CLICKED:
        Queue(MatchEventCode::DOUBLE_REJECTED);
        break;
    case Events::DONE_CLICKED:
        OnDoneClicked();
        break;
    case Events::SETTINGS_CHANGED: {
        const std::string& key = Events::DataOf<Events::SETTINGS_CHANGED>(data);
        if (key == RECEIVE_EMOTICONS_KEY) {
            WriteChatConsent();
        } else {
            Logger::Log("SettingsChanged: " + key);
        }
        break;
    }
    case Events::ANIMATION_EVENT: {
        const GameController* controller = GameController::instance.Get();
        const ui::Popup* popup = sender.As<ui::Popup>();
        if (Events::DataOf<Events::ANIMATION_EVENT>(data) == HIDE && controller != nullptr && popup != nullptr
            && (popup == controller->YouStartPopup.Get() || popup == controller->OpponentStartPopup.Get())
            && delayedRollChangedEventArgs) {
            // The snapshot is copied and the slot cleared before the call, because OnRollChanged
            // may store the roll again if the turn is still undecided, and a later reset would
            // lose it.
            const backend::DataSnapshot delayed = delayedRollChangedEventArgs->e;
            delayedRollChangedEventArgs.reset();
            OnRollChanged(delayed);
        }
        break;
    }
    case Events::GAME_RESULT:
        Logger::Log("RemovingGameStatListeners");
        // Nothing more is read after the result, but the outbox is left alone, so the user's last
        // entries, such as a resignation, still go out.
        RemoveListeners();
        eventIdsHandled.clear();
        break;
    default:
        break;
    }
}
