// The opening, the rolls, the opponent's moves, the cube and the end of a game.
#include "match/MultiPlayerController.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/ActionQueue.h"
#include "core/Constants.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "match/CheckerContainer.h"
#include "match/DiceRoller.h"
#include "match/DoubleState.h"
#include "match/GameController.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "match/GamePlayTracker.h"
#include "match/MatchRecord.h"
#include "match/MatchResult.h"
#include "match/MatchSettlement.h"
#include "match/MoveController.h"
#include "match/MoveRecord.h"
#include "platform/engine/CrashReporter.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/ui/popup/Popup.h"

namespace {

// Carries a game from the opening throw to its result by answering local and remote events. Hidden
// popups push the flow on: the find-game dialog starts it, the reroll popup throws again, and
// others pass the turn or end the game. The opponent's moves and undos run as jobs on the
// ActionQueue, which share opponentMoveRecords as the stack of moves that can be taken back.
// Endings meet in EndTheGame, where match->gameFinished lets only the first through; Finish then
// builds the result and raises GAME_RESULT.
constexpr int HIDE = static_cast<int>(ui::PopupAction::Hide);

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

// Saturates instead of wrapping: 3,000,000,000 coins become 2,147,483,647, where a bare cast would
// give -1,294,967,296.
std::int32_t ClampBalance(std::int64_t coins)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(coins, INT32_MIN, INT32_MAX));
}

// Compares identity, not content. A handle whose popup is gone yields null and so matches nothing,
// because the other side is a reference.
bool Is(const engine::Handle<ui::Popup>& handle, const ui::Popup& popup)
{
    return handle.Get() == &popup;
}

} // namespace

// The match is taken once, here, and may be null when none is current, which is why the methods
// below test it before use.
MultiPlayerController::MultiPlayerController(engine::Handle<GameController> controller)
    : EventHandlerComponent(true)
    , gameController(std::move(controller))
    , match(GameMatchHooks::CurrentMatch())
{
}

void MultiPlayerController::Start()
{
    engine::CrashReporter::Get().SetCustomKey(Logger::GAME_STATE_KEY, Logger::GAME_STATE_STARTED);
    // The baseline for CheckMatchState, which reads a balance above it as a sign that the user won
    // when the match record can't be had.
    if (const auto profile = GameMatchHooks::Profile()) {
        userCoinsOnStart = profile->CoinBalance;
    }
    // The find-game dialog may have hidden before this scene was built (a slow load): its hiding
    // was never heard here, so the game starts on its own.
    const engine::Handle<ui::Popup> dialog = GameMatchHooks::FindGameDialog();
    const ui::Popup* const shown = dialog.Get();
    // While the dialog is still up nothing is scheduled here; its Hide event reaches
    // OnPopupHidden, which does it then.
    if (shown == nullptr || shown->State() == ui::PopupState::Hidden
        || shown->State() == ui::PopupState::Hiding) {
        ScheduleStart();
    }
}

// Both Start and the hiding of the find-game dialog may lead here, so startScheduled keeps it to
// one timer. The openingStarted test covers a START_THE_GAME that came from elsewhere first.
void MultiPlayerController::ScheduleStart()
{
    if (startScheduled || openingStarted) {
        return;
    }
    startScheduled = true;
    const engine::Handle<MultiPlayerController> self = GetHandle<MultiPlayerController>();
    // The handle is tested when the delay ends, since the component may have been destroyed
    // meanwhile. The start goes out as an event and comes back through handleEvent, so other
    // listeners hear it too.
    ExtensionMethods::DoAfter(START_DELAY, [self] {
        if (self) {
            Events::ariseHandlers<Events::START_THE_GAME>(self.Get());
        }
    });
}

// Gates the opponent's moves and undos: once gameFinished is set or the scene is left, they are
// dropped before reaching the queue.
bool MultiPlayerController::IsPlaying() const
{
    return match && !match->gameFinished && Constants::isGameplayScene();
}

void MultiPlayerController::StartTheGame()
{
    // A repeated START_THE_GAME stops here; otherwise it would throw the opening dice again over a
    // game in progress.
    if (openingStarted) {
        Logger::LogWarning("MPC: the game has already started");
        return;
    }
    openingStarted = true;
    Logger::Log("DICE:GAME_START");
    RollOpening();
}

// Serves both the first throw and the throw after each tie.
void MultiPlayerController::RollOpening()
{
    GameController* const controller = gameController.Get();
    if (!match || controller == nullptr || controller->diceRoller == nullptr) {
        return;
    }
    // NextReroll may have no pair to give; the match's current numbers are thrown then.
    const GameMatch::Dice::Pair pair = match->dice.NextReroll().value_or(match->dice.numbers);
    // The last argument is true for an opening throw and false for the ordinary rolls of RollDice.
    controller->diceRoller->Roll(pair[0], pair[1], true);
}

// Runs on DICE_ROLLED until turnDecided is set. A tie leaves that flag unset, so the next throw's
// DICE_ROLLED leads here again.
void MultiPlayerController::DecideTurn()
{
    GameController* const controller = gameController.Get();
    if (controller == nullptr || controller->diceRoller == nullptr) {
        return;
    }
    const int hostDie = controller->diceRoller->diceNumbers[0];
    const int guestDie = controller->diceRoller->diceNumbers[1];
    if (hostDie == guestDie) {
        // The next throw is not made here but in OnPopupHidden, once RerollPopup has gone.
        Events::ariseHandlers<Events::SHOULD_REROLL>(this);
        return;
    }
    // The first die is the host's and the second the guest's, so the two devices reach opposite
    // answers from the same dice. With 5 and 3, the host gets true != false, its turn, and the
    // guest true != true, not its turn. With 2 and 6 the host gets false != false and the guest
    // false != true, so the guest starts.
    match->isMyTurn = (hostDie > guestDie) != !match->isHost;
    // Set before the event: the live exchange, the tracker, the UI and the bot read it there.
    match->turnDecided = true;
    // The opening's plays were found before the decision, for the side not yet known; from the
    // opening position both sides' are alike, but not from a developer layout.
    if (controller->moveController != nullptr) {
        controller->moveController->GeneratePlays();
    }
    Events::ariseHandlers<Events::TURN_DECIDED>(this, match->dice.isHostTurn());
}

// Draws no numbers of its own: it throws the pair already held in match->dice, whether the user's
// click or the opponent's O_DICE_ROLLED asked for it.
void MultiPlayerController::RollDice()
{
    GameController* const controller = gameController.Get();
    if (!match || controller == nullptr || controller->diceRoller == nullptr) {
        return;
    }
    controller->diceRoller->Roll(match->dice.numbers[0], match->dice.numbers[1], false);
}

// Continues whatever was waiting for a popup to go away. The popup is recognised by identity, so
// one that matches none of these handles has no effect.
void MultiPlayerController::OnPopupHidden(const ui::Popup& popup)
{
    GameController* const controller = gameController.Get();
    if (controller == nullptr) {
        return;
    }
    if (Is(controller->RerollPopup, popup)) {
        Logger::Log("DICE:REROLL");
        RollOpening();
    } else if (Is(controller->YouStartPopup, popup)) {
        DiceRoller* const dice = controller->diceRoller.get();
        if (dice == nullptr || controller->moveController == nullptr) {
            return;
        }
        dice->firstRoll = false;
        // Only a starter that has not moved yet passes: a quick player may already have played
        // the roll (and handed the turn over) under the popup.
        if (match && match->isMyTurn && controller->moveController->moveRecords.empty()
            && !controller->moveController->AnyMoveAvailable(true, dice->diceNumbers)) {
            // Passing uses the same event as finishing a turn. The list sent is empty, as
            // moveRecords has just been found so.
            Events::ariseHandlers<Events::DONE_CLICKED>(
                this, ExtensionMethods::Clone(controller->moveController->moveRecords));
        }
    } else if (Is(controller->opponentResignedPopup, popup)) {
        // The game is still unfinished while this popup shows; it ends only now.
        EndTheGame({ .opponentResigned = true });
    } else if (Is(controller->MoveUnavailablePopup, popup)) {
        if (match && match->isMyTurn) {
            const engine::Handle<GameController> owner = gameController;
            // The turn is handed over only after the popup has hidden, by which time the scene may
            // be gone, hence both handles are tested in the callback. Unlike the starter's pass
            // above, the list may hold moves made earlier in the turn.
            ExtensionMethods::DoAfterHide(
                controller->MoveUnavailablePopup, [owner, self = GetHandle<MultiPlayerController>()] {
                    if (owner && self && owner->moveController) {
                        Events::ariseHandlers<Events::DONE_CLICKED>(
                            self.Get(), ExtensionMethods::Clone(owner->moveController->moveRecords));
                    }
                });
        }
    } else if (Is(GameMatchHooks::FindGameDialog(), popup)) {
        ScheduleStart();
    }
}

void MultiPlayerController::handleEvent(EventSender sender, int eventId, const std::any& data)
{
    GameController* const controller = gameController.Get();
    switch (eventId) {
    case Events::START_THE_GAME:
        StartTheGame();
        break;
    case Events::DICE_ROLLED:
        // Only opening throws decide who starts; once turnDecided is set, later rolls pass through
        // without effect here.
        if (match && !match->turnDecided) {
            DecideTurn();
        }
        break;
    case Events::ANIMATION_EVENT:
        // Other popup actions are ignored, and so is a Hide whose sender is not a popup.
        if (Events::DataOf<Events::ANIMATION_EVENT>(data) == HIDE) {
            if (const ui::Popup* popup = sender.As<ui::Popup>()) {
                OnPopupHidden(*popup);
            }
        }
        break;
    // Also raised by this class itself after a cube is taken, so that the roll held up by the
    // offer follows without another press.
    case Events::ROLL_CLICKED:
        Logger::Log("DICE:ROLL_CLICKED");
        RollDice();
        break;
    case Events::TURN_CHANGED:
        // Relies on isMyTurn already naming the new side when the event arrives. The opponent's
        // turn is then over, so its tray is counted here, and its records are cleared so that a
        // late undo can't reach back into a finished turn.
        if (match && match->isMyTurn && controller != nullptr) {
            const int opponentOff = controller->GetOffCheckerContainer(false).CountCheckers();
            Logger::Log(fmt::format("MPC: OpponentOffCheckers: {}", opponentOff));
            opponentMoveRecords.clear();
            if (opponentOff >= match::Board::NUM_CHECKERS) {
                // No flag is set: the opponent won by bearing off its last checker.
                EndTheGame({});
            }
        }
        break;
    case Events::DONE_CLICKED:
        // For whole counts this is the same as having all NUM_CHECKERS off, the mirror of the
        // opponent's test above. The doneClicked flag later makes the result passive against a
        // live opponent.
        if (controller != nullptr
            && controller->GetOffCheckerContainer(true).CountCheckers() > match::Board::NUM_CHECKERS - 1) {
            EndTheGame({ .doneClicked = true });
        }
        break;
    // The event's payload tells a plain resignation from one made by refusing a double.
    case Events::RESIGN_CLICKED:
        EndLater({ .userResigned = true, .doubleRejected = Events::DataOf<Events::RESIGN_CLICKED>(data) });
        break;
    case Events::PENALTY_FINISHED:
        EndLater({ .penaltyFinished = true });
        break;
    case Events::DOUBLE_OFFER_ACCEPT_CLICKED:
        UserTakesCube(false);
        break;
    // Redoubling also takes the offered cube first; UserTakesCube then raises
    // DOUBLE_OFFER_REDOUBLED instead of DOUBLE_OFFER_ACCEPTED.
    case Events::DOUBLE_OFFER_REDOUBLE_CLICKED:
        UserTakesCube(true);
        break;
    default:
        break;
    }
}

// Handles what the opponent did. Only moves and undos need the queue; rolls and cube answers act
// at once.
void MultiPlayerController::handleRemoteEvent(EventSender, int eventId, const std::any& data)
{
    switch (eventId) {
    case Events::O_DICE_ROLLED:
        Logger::Log("DICE:O_DICE_ROLLED");
        RollDice();
        break;
    case Events::O_CHECKER_MOVED:
        if (IsPlaying()) {
            QueueOpponentMove(data);
        }
        break;
    case Events::O_UNDO:
        if (IsPlaying()) {
            QueueOpponentUndo();
        }
        break;
    // An answer of -1 ends the game as a resignation. Both 1 and 2 hand the cube to the opponent,
    // but only 1 lets the user's roll follow; any other value is ignored.
    case Events::O_DOUBLE_OFFER_RESPONSE: {
        const int answer = Events::DataOf<Events::O_DOUBLE_OFFER_RESPONSE>(data);
        if (answer == -1) {
            EndTheGame({ .opponentResigned = true });
        } else if (answer == 1 || answer == 2) {
            OpponentTakesCube(answer);
        }
        break;
    }
    default:
        break;
    }
}

void MultiPlayerController::QueueOpponentMove(const std::any& data)
{
    ActionQueue* const queue = ActionQueue::instance.Get();
    if (queue == nullptr) {
        Logger::LogInconsistency("MPC: no job queue for the opponent's move");
        return;
    }
    // Copied out now and captured by value, because data is only a reference to the event's
    // payload and the job may run after the event is over.
    const RemoteSide::RemoteMove move = Events::DataOf<Events::O_CHECKER_MOVED>(data);
    const engine::Handle<MultiPlayerController> self = GetHandle<MultiPlayerController>();
    queue->EnqueueLateAction(
        [self, move](const ActionQueue::Job& job) {
            GameController* const controller = self ? self->gameController.Get() : nullptr;
            if (controller == nullptr || controller->moveController == nullptr) {
                // With no controller to take the move, nobody else would finish the job, so it is
                // finished here.
                job->MarkAsFinished();
                return;
            }
            // A refused move gives no record, so opponentMoveRecords holds only moves that were
            // really applied and an undo never takes back one that was not.
            if (auto record = controller->moveController->ApplyRemoteMove(move, job)) {
                self->opponentMoveRecords.push_back(std::move(record));
            }
        },
        OPPONENT_JOB_SECONDS);
}

// Uses the same queue as the moves. Whether there is anything to undo is tested inside the job
// rather than here, since a move still waiting in the queue has not added its record yet.
void MultiPlayerController::QueueOpponentUndo()
{
    ActionQueue* const queue = ActionQueue::instance.Get();
    if (queue == nullptr) {
        Logger::LogInconsistency("MPC: no job queue for the opponent's undo");
        return;
    }
    const engine::Handle<MultiPlayerController> self = GetHandle<MultiPlayerController>();
    queue->EnqueueLateAction(
        [self](const ActionQueue::Job& job) {
            GameController* const controller = self ? self->gameController.Get() : nullptr;
            if (controller == nullptr || controller->moveController == nullptr
                || self->opponentMoveRecords.empty()) {
                Logger::LogWarning("UNDO: NotAvailable");
                engine::CrashReporter::Get().Log("UNDO: NotAvailable");
                job->MarkAsFinished();
                return;
            }
            // The last move is undone first. The pointer is copied before pop_back, which drops
            // the list's own reference to the record.
            std::shared_ptr<MoveRecord> last = self->opponentMoveRecords.back();
            self->opponentMoveRecords.pop_back();
            controller->moveController->UndoMove(std::move(last), false, job);
        },
        OPPONENT_JOB_SECONDS);
}

// Gives the user the cube after an accepted or redoubled offer. The cube is changed before any
// event goes out, so listeners and the multiplier sent below see the new stake.
void MultiPlayerController::UserTakesCube(bool redoubled)
{
    GameController* const controller = gameController.Get();
    if (controller == nullptr || !controller->doubleState) {
        return;
    }
    DoubleState& cube = *controller->doubleState;
    cube.turn = DoubleState::Turn::USER;
    cube.Multiply();
    Events::ariseHandlers<Events::DOUBLE_STATE_CHANGED>(this, controller->doubleState);
    MatchDoubled();
    if (redoubled) {
        Events::ariseHandlers<Events::DOUBLE_OFFER_REDOUBLED>(this, cube.CurrentMultiplier);
    } else {
        Events::ariseHandlers<Events::DOUBLE_OFFER_ACCEPTED>(this, cube.CurrentMultiplier);
        // It can be the user's turn here when the user offered, the opponent answered 2 and the
        // user accepted that in turn. OpponentTakesCube made no roll for the 2, so the held-back
        // roll is made now.
        if (match && match->isMyTurn) {
            Events::ariseHandlers<Events::ROLL_CLICKED>(this);
        }
    }
}

void MultiPlayerController::OpponentTakesCube(int answer)
{
    GameController* const controller = gameController.Get();
    // A repeated answer finds the cube already on the opponent's side and stops here; otherwise
    // the stake would be multiplied twice.
    if (controller == nullptr || !controller->doubleState || controller->doubleState->IsOpponentTurn()) {
        return;
    }
    DoubleState& cube = *controller->doubleState;
    cube.turn = DoubleState::Turn::OPPONENT;
    cube.Multiply();
    Events::ariseHandlers<Events::DOUBLE_STATE_CHANGED>(this, controller->doubleState);
    MatchDoubled();
    // The user's offer held up the roll, so a plain acceptance releases it. After a 2 the user has
    // a new offer to answer first.
    if (answer != 2 && match && match->isMyTurn) {
        Logger::LogWarning("MPC: AUtoRolling");
        Events::ariseHandlers<Events::ROLL_CLICKED>(this);
    }
}

// Copies the cube's live balances into both cached profiles and announces them, then writes the
// user's to the database. A missing opponent profile skips only that half, while a missing user
// profile ends the method.
void MultiPlayerController::MatchDoubled()
{
    GameController* const controller = gameController.Get();
    if (controller == nullptr || !controller->doubleState || !match) {
        return;
    }
    const DoubleState::LiveBalance& live = controller->doubleState->liveBalance;
    if (match->profile) {
        match->profile->CoinBalance = ClampBalance(live.opponentBalance);
        Events::ariseRemoteHandlers<Events::O_PROFILE_UPDATED>(this, match->profile);
    }
    const auto profile = GameMatchHooks::Profile();
    if (!profile) {
        return;
    }
    profile->CoinBalance = ClampBalance(live.userBalance);
    Events::ariseHandlers<Events::PROFILE_UPDATED>(this, profile);
    const std::string userId = GameMatchHooks::UserId();
    // Tested after the local update, so the screen shows the new balance even when it can't be
    // stored. An empty id would turn the path into "users//profile".
    if (!GameMatchHooks::defaultDatabase || userId.empty()) {
        Logger::LogWarning("MPC: no database for the balance after the double");
        return;
    }
    // Not awaited: the account's watcher brings the cache back to what the database holds.
    GameMatchHooks::defaultDatabase()
        .GetReference("users/" + userId + "/profile")
        .UpdateChildrenAsync({ { "bC", backend::Value(static_cast<std::int64_t>(profile->CoinBalance)) } });
}

// The game counts as unfinished during the delay. Should another ending arrive in that time, it
// wins, and this one is ignored by EndTheGame.
void MultiPlayerController::EndLater(Ending ending)
{
    const engine::Handle<MultiPlayerController> self = GetHandle<MultiPlayerController>();
    ExtensionMethods::DoAfter(END_DELAY, [self, ending] {
        if (self) {
            self->EndTheGame(ending);
        }
    });
}

void MultiPlayerController::EndTheGame(Ending ending)
{
    if (!match) {
        return;
    }
    if (match->gameFinished) {
        Logger::LogWarning("MPC: EndTheGame ignored, the game has already ended");
        return;
    }
    // Away from the game scene the match is closed without a result, so no GAME_RESULT is raised.
    if (!Constants::isGameplayScene()) {
        match->gameFinished = true;
        return;
    }
    engine::CrashReporter::Get().Log(fmt::format("EndTheGame: penaltyFinished? {}, userResigned? {}, "
                                                 "opponentResigned? {}, doneClicked? {}, doubleRejected? {}",
        TrueFalse(ending.penaltyFinished), TrueFalse(ending.userResigned), TrueFalse(ending.opponentResigned),
        TrueFalse(ending.doneClicked), TrueFalse(ending.doubleRejected)));
    engine::CrashReporter::Get().SetCustomKey(Logger::GAME_STATE_KEY, Logger::GAME_STATE_FINISHING);
    // Set before the result is worked out, because CheckMatchState may wait over many frames; in
    // that time a second ending or a remote move must already be refused.
    match->gameFinished = true;
    const engine::Handle<MultiPlayerController> self = GetHandle<MultiPlayerController>();
    auto finisher = [self, ending] {
        if (self) {
            self->Finish(ending);
        }
    };
    // Only when a live opponent's clock ran out is the stored match record consulted, since it may
    // already name a winner. Every other ending is finished at once.
    if (ending.penaltyFinished && !match->isMyTurn && !match->isBot) {
        Events::LaunchRoutine(CheckMatchState(std::move(finisher)));
    } else {
        finisher();
    }
}

// Repeats the scene and null checks, as the scene may have changed while CheckMatchState was
// waiting.
void MultiPlayerController::Finish(Ending ending)
{
    GameController* const controller = gameController.Get();
    if (!Constants::isGameplayScene() || controller == nullptr || !controller->gamePlayTracker || !match) {
        return;
    }
    // Has to precede generateMatchResult, which charges a run-out clock to the side in turn. This
    // covers the long pause on the bot's turn, which OnAppPause reports as a penalty.
    if (ending.penaltyFinished && match->isBot) {
        // Only the user's clock runs out in a bot match.
        match->isMyTurn = true;
    }
    const std::shared_ptr<MatchResult> result = controller->gamePlayTracker->generateMatchResult(
        { ending.penaltyFinished, ending.userResigned, ending.opponentResigned, ending.doubleRejected });
    if (!result) {
        return;
    }
    engine::CrashReporter::Get().Log("EndTheGame: " + result->ToJson().dump());
    // True only when the user bore off the last checker against a live opponent.
    result->isPassive = !match->isBot && ending.doneClicked;
    if (const auto& opponent = match->profile) {
        // Added in 64 bits, clamped, then floored at zero: 100 coins with a change of -250 give 0,
        // and 2,000,000,000 plus 1,000,000,000 gives 2,147,483,647.
        opponent->CoinBalance = std::max(
            0, ClampBalance(std::int64_t{ opponent->CoinBalance } + result->GetOpponentCoins(true)));
        if (match->isBot) {
            // The callback holds the match itself, and sends no sender, because this component may
            // be gone when the delay ends.
            const std::shared_ptr<GameMatch> owner = match;
            ExtensionMethods::DoAfter(BOT_PROFILE_DELAY,
                [owner] { Events::ariseRemoteHandlers<Events::O_PROFILE_UPDATED>(nullptr, owner->profile); });
        } else {
            Events::ariseRemoteHandlers<Events::O_PROFILE_UPDATED>(this, opponent);
        }
    }
    // Raised last, so listeners find the opponent's balance already settled.
    Events::ariseHandlers<Events::GAME_RESULT>(this, result);
}

// Finds out who won when a live opponent's clock ran out, sets isMyTurn to match and calls the
// finisher. The finisher is taken by value so that it lives in the coroutine across the waits.
engine::Routine MultiPlayerController::CheckMatchState(std::function<void()> finisher)
{
    co_await engine::NextFrame();
    bool userWon = false;
    // The fallback when the record can't be read. Only a gain counts: starting from 500, a balance
    // of 700 is a win and 500 is not. A missing profile counts as 0.
    const auto byBalance = [this] {
        const auto profile = GameMatchHooks::Profile();
        const std::int32_t now = profile ? profile->CoinBalance : 0;
        const bool won = now > userCoinsOnStart;
        if (won) {
            Logger::Log(fmt::format(
                "MPC: WinnerDetectedByCoinBalance. Initial: {}, NewCoins: {}", userCoinsOnStart, now));
        }
        return won;
    };
    if (!GameMatchHooks::currentMatchesDatabase || !match) {
        Logger::LogError("MPC: MatchStatError: no matches database");
        userWon = byBalance();
    } else {
        const auto read = GameMatchHooks::currentMatchesDatabase()
                              .GetReference(MatchRecord::StatPath(match->matchId))
                              .GetValueAsync();
        co_await ExtensionMethods::WaitFor(read, STAT_READ_SECONDS);
        // Covers a failed read and one still pending when the wait ran out; the latter has no
        // error, hence the "timed out" text.
        if (!read.IsCompletedSuccessfully()) {
            const auto error = read.Error();
            Logger::LogError("MPC: MatchStatError: " + (error ? error->message : std::string("timed out")));
            userWon = byBalance();
        } else if (!read.Result().Exists()) {
            Logger::LogError("MPC: MatchNotFound");
            userWon = byBalance();
        } else {
            const MatchSettlement settlement(read.Result());
            Logger::Log(settlement.w ? "MPC: MSW: " + *settlement.w : std::string("MPC: NoW"));
            // Nobody has claimed the win (or the key is missing): the opponent's time ran out here.
            const std::string side = match->isHost ? "h" : "g";
            // On the host, whose side is "h", a missing, empty or "h" value means the user won,
            // and only another value such as "g" means a loss.
            userWon = !settlement.w || settlement.w->empty() || *settlement.w == side;
            Logger::LogError(fmt::format("MPC: MatchFound. UserWon? {}", TrueFalse(userWon)));
        }
    }
    // The turn was the opponent's on entry: a win leaves it there, and a loss moves it to the
    // user, who is then charged.
    if (match) {
        // The result counts the side in turn as the one whose time ran out.
        match->isMyTurn = !userWon;
    }
    // Reached after a good read and after each fallback alike. With gameFinished already set, no
    // other ending could produce the result.
    finisher();
}

// Measures how long the app was away during a bot match and, on the bot's turn, makes up for it
// when the app returns.
void MultiPlayerController::OnAppPause(bool paused)
{
    if (!match || !match->isBot || match->gameFinished || !Constants::isGameplayScene()) {
        return;
    }
    const float now = static_cast<float>(engine::Time::RealtimeSinceStartup());
    if (paused) {
        pauseTime = now;
        pauseDuration = 0.0f;
        return;
    }
    // Zero stands for no pause under way, so a resume without a pause is ignored. Clearing
    // pauseTime below keeps a second resume from counting the same pause again.
    if (pauseTime == 0.0f) {
        return;
    }
    pauseDuration = now - pauseTime;
    pauseTime = 0.0f;
    const GameController* const controller = gameController.Get();
    const bool diceRolled
        = controller != nullptr && controller->diceRoller && controller->diceRoller->isDiceRolled;
    Logger::Log(
        fmt::format("Resume: MyTurn? {}, diceRolled? {}", TrueFalse(match->isMyTurn), TrueFalse(diceRolled)));
    if (match->isMyTurn || controller == nullptr) {
        return;
    }
    const DatabaseEntities::Board& board = controller->BackgammonBoard;
    // With an ActionTime of 30 and a GlobalTime of 60, a pause of 90 seconds or more ends the
    // game, and Finish charges it to the user although the bot was in turn.
    if (pauseDuration >= static_cast<float>(board.ActionTime + board.GlobalTime)) {
        EndLater({ .penaltyFinished = true });
    } else if (pauseDuration > LONG_PAUSE_SECONDS) {
        // Only the part beyond the threshold counts: if LONG_PAUSE_SECONDS were 10, a pause of 25
        // seconds would give an offset of 15.
        StartRoutine(SetRollOffset(pauseDuration - LONG_PAUSE_SECONDS));
    }
}

// Holds the offset back until the bot's dice are rolled, looking once per frame.
engine::Routine MultiPlayerController::SetRollOffset(float offset)
{
    for (;;) {
        // Fetched again on each pass, because the scene may be torn down while the roll is
        // awaited; the routine then ends without touching the match.
        const GameController* const controller = gameController.Get();
        if (controller == nullptr || !controller->diceRoller) {
            co_return;
        }
        if (controller->diceRoller->isDiceRolled) {
            break;
        }
        co_await engine::NextFrame();
    }
    // The game may have ended during the wait. Offsets add up, so several long pauses are all
    // counted.
    if (match && !match->gameFinished) {
        match->rollTimestampOffset += offset;
    }
}
