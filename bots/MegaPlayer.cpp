// The bot's turn, its answers to doubles and its waits, acted out on the gameplay scene.
#include "bots/MegaPlayer.h"

#include <fmt/format.h>

#include <string>

#include "bots/MegaDecisions.h"
#include "bots/MegaLevel.h"
#include "core/ActionQueue.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "core/PingChecker.h"
#include "core/RemoteSide.h"
#include "core/TimestampResolver.h"
#include "match/CheckerContainer.h"
#include "match/DiceRoller.h"
#include "match/DoubleState.h"
#include "match/GameController.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "match/MoveController.h"
#include "match/Resident.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/popup/Popup.h"

namespace bots {
namespace {

using match::Board;
using Remote = RemoteSide::RemoteMove;

// Acts out the bot's side of a match by answering local events with delayed remote events. A turn
// takes several runs of TurnRoutine: one offers a double or rolls, and a later DICE_ROLLED starts
// the run that moves checkers. Choices come from decisions, which Start builds, so the routines
// return early before that. The match and the scene can change during a wait, so the routines look
// the controller up again and recheck the turn before acting. ConfirmMove hands the turn to the
// user.
constexpr int HIDE = static_cast<int>(ui::PopupAction::Hide);

MegaPlayer::LevelSource& LevelOf()
{
    // One source shared by all bots, built on first use, so Install can run at any point of
    // program start.
    static MegaPlayer::LevelSource levelOf;
    return levelOf;
}

GameController* Controller()
{
    return GameController::instance.Get();
}

std::string Tagged(std::string_view text)
{
    return std::string(MegaPlayer::TAG) + std::string(text);
}

} // namespace

void MegaPlayer::Install(LevelSource levelOf)
{
    // Start reads the source once, so it has to be installed before a bot starts to affect that
    // bot.
    LevelOf() = std::move(levelOf);
    GameMatchHooks::addBotPlayer = [](engine::SceneObject& controllerObject) {
        controllerObject.AddComponent<MegaPlayer>();
    };
}

void MegaPlayer::Uninstall()
{
    LevelOf() = nullptr;
    GameMatchHooks::addBotPlayer = nullptr;
}

MegaPlayer::MegaPlayer()
    : EventHandlerComponent(true)
    , match(GameMatchHooks::CurrentMatch())
{
}

MegaPlayer::~MegaPlayer() = default;

void MegaPlayer::Wake()
{
    Logger::LogWarning("MP: Created: " + Object().Name());
}

void MegaPlayer::Start()
{
    const GameController* const controller = Controller();
    const std::string boardId = controller != nullptr ? controller->BackgammonBoard.ID : std::string();
    // With no controller the source is asked about an empty board id; with no source installed the
    // level is Medium.
    const int level = LevelOf() ? LevelOf()(boardId) : MegaLevel::MEDIUM_LEVEL;
    // An unknown level logs and plays Medium, so a bad setting cannot leave the bot unable to move.
    decisions = std::make_unique<MegaDecisions>(level, engine::Random::Get());
    Logger::Log(Tagged(fmt::format("Level {} on {}: {}", level, boardId, decisions->level().Label())));
    if (Logger::LOG_ENABLED && controller != nullptr && controller->developmentModeText) {
        controller->developmentModeText->SetText(std::string(decisions->level().Label()));
    }
}

std::string_view MegaPlayer::LevelLabel() const
{
    return decisions ? decisions->level().Label() : std::string_view();
}

bool MegaPlayer::isBotTurn() const
{
    // False when there is no match, so callers need no null check of their own.
    return match && !match->isMyTurn;
}

bool MegaPlayer::IsLive() const
{
    return match && !match->gameFinished;
}

void MegaPlayer::StartTurn()
{
    StartRoutine(TurnRoutine());
}

void MegaPlayer::StartAnswer()
{
    StartRoutine(DoubleAnswerRoutine());
}

void MegaPlayer::handleEvent(EventSender sender, int eventId, const std::any& data)
{
    switch (eventId) {
    case Events::TURN_CHANGED:
        if (IsLive()) {
            if (isBotTurn()) {
                StartTurn();
            } else {
                // The user's turn begins, so waiting time credited during the bot's turn must not
                // shorten its next one.
                pause.Clear();
            }
        }
        break;
    case Events::DOUBLE_CLICKED:
        // The turn is not checked here, unlike for a redouble, which answers an offer the bot made
        // in its own turn.
        if (Controller() != nullptr) {
            StartAnswer();
        }
        break;
    case Events::DOUBLE_OFFER_ACCEPTED:
        // The run that offered the double has ended, so a new one is needed to go on to the roll.
        if (isBotTurn()) {
            StartTurn();
        }
        break;
    case Events::DOUBLE_OFFER_REDOUBLE_CLICKED:
        if (isBotTurn()) {
            StartAnswer();
        }
        break;
    case Events::NETWORK_AVAILABILITY_CHANGED:
        if (const PingChecker* checker = sender.As<PingChecker>()) {
            const bool available = Events::DataOf<Events::NETWORK_AVAILABILITY_CHANGED>(data);
            // Credit is added only on the change from offline to online, so a repeated "available"
            // event adds nothing. The comparison needs the old flag, which is why it is updated
            // afterwards.
            if (available && !isNetworkAvailable && isBotTurn() && IsLive()) {
                pause.AddOffline(checker->offlineTimeAmount);
            }
            isNetworkAvailable = available;
        }
        break;
    case Events::TURN_DECIDED:
        // Heard inside the opening roll's DICE_ROLLED, once the match flow has decided who starts.
        startsByMega = isBotTurn();
        break;
    case Events::DICE_ROLLED:
        if (match && match->turnDecided && isBotTurn()) {
            const DiceRoller* const dice = Controller() != nullptr ? Controller()->diceRoller.get() : nullptr;
            if (startsByMega && dice != nullptr && dice->firstRoll) {
                // The bot won the opening roll: let the "opponent starts" popup show first.
                startsByMega = false;
                // The component may be destroyed during the delay. The handle then tests false and
                // the callback does nothing, where a captured this would dangle.
                const engine::Handle<MegaPlayer> self = GetHandle<MegaPlayer>();
                ExtensionMethods::DoAfter(MegaDecisions::TurnStartDelay(MegaDecisions::RollKind::Opening), [self] {
                    if (self) {
                        self->StartTurn();
                    }
                });
            } else {
                StartTurn();
            }
        }
        break;
    case Events::ANIMATION_EVENT:
        if (Events::DataOf<Events::ANIMATION_EVENT>(data) == HIDE && isBotTurn()) {
            const GameController* const controller = Controller();
            const ui::Popup* const popup = sender.As<ui::Popup>();
            // Other popups send Hide as well; only the move-unavailable one may end the bot's
            // turn.
            if (controller != nullptr && popup != nullptr && popup == controller->MoveUnavailablePopup.Get()) {
                const engine::Handle<MegaPlayer> self = GetHandle<MegaPlayer>();
                ExtensionMethods::DoAfterHide(controller->MoveUnavailablePopup, [self] {
                    if (self) {
                        self->ConfirmMove();
                    }
                });
            }
        }
        break;
    default:
        break;
    }
}

void MegaPlayer::handleRemoteEvent(EventSender, int, const std::any&)
{
}

// Tells pause whose turn it was when the app went away and when it came back, both on the same
// clock. A finished match has no more waits to adjust.
void MegaPlayer::OnAppPause(bool paused)
{
    if (!IsLive()) {
        return;
    }
    const PauseCredit::Turn turn = isBotTurn() ? PauseCredit::Turn::Bot : PauseCredit::Turn::User;
    const double now = engine::Time::RealtimeSinceStartup();
    if (paused) {
        pause.OnPause(turn, now);
    } else {
        pause.OnResume(turn, now);
    }
}

// Several paths can end the same turn, so the guard lets only the first through: it sets isMyTurn,
// and a second call returns at once.
void MegaPlayer::ConfirmMove()
{
    if (!match || match->isMyTurn || match->gameFinished) {
        return;
    }
    Logger::Log(Tagged("ConfirmMove"));
    // Must be set before TURN_CHANGED is raised, because handleEvent reads it there and would
    // otherwise start another bot turn.
    match->isMyTurn = true;
    match->Roll();
    Events::ariseHandlers<Events::TURN_CHANGED>(this);
}

int MegaPlayer::findMove(const Board& board, const Board::Plays& possiblePlays)
{
    return decisions ? decisions->findMove(board, possiblePlays) : 1;
}

CheckerContainer* MegaPlayer::GetContainer(GameController& gc, int player, int index)
{
    const bool user = player == Board::PLAYER_USER;
    if (index == Board::BAR) {
        return &gc.GetDeadCheckerContainer(user);
    }
    if (index == Board::BEAR_OFF) {
        return &gc.GetOffCheckerContainer(user);
    }
    // Points are taken as bot indices: index 24 is home number 1 and index 1 is home number 24.
    return gc.GetHomeByNumber(Board::BAR - index);
}

// Turns a scene move into the remote move event. Without a controller or either container nothing
// is sent and no die is spent.
void MegaPlayer::MoveIt(const Move& move)
{
    GameController* const controller = Controller();
    if (controller == nullptr || move.from == nullptr || move.to == nullptr) {
        return;
    }
    Remote sent;
    sent.srcLocation = move.from->resident == Kestrune::Resident::GRAVE ? Remote::LOCATION_DEAD : Remote::LOCATION_HOME;
    sent.sourceNumber = move.from->homeNumber;
    sent.destLocation = move.to->resident == Kestrune::Resident::HOME ? Remote::LOCATION_HOME : Remote::LOCATION_EATEN;
    sent.destNumber = move.to->homeNumber;
    // The die is marked before the event goes out, so its handlers already see it as used. A
    // number of 0 or less marks none.
    if (move.diceNumber > 0 && controller->diceRoller) {
        controller->diceRoller->MarkNumberAsDone(move.diceNumber);
    }
    Logger::Log(Tagged(fmt::format("Move {} to {} with {}", sent.sourceNumber, sent.destNumber, move.diceNumber)));
    Events::ariseRemoteHandlers<Events::O_CHECKER_MOVED>(this, sent);
}

engine::Routine MegaPlayer::WaitFor(double seconds)
{
    // The pause credit may cover the whole delay; the routine then goes on without giving up a
    // frame.
    const double left = pause.Wait(seconds);
    if (left <= 0.0) {
        co_return;
    }
    co_await engine::WaitRealSeconds(left);
}

engine::Routine MegaPlayer::WaitForNetwork()
{
    // There is no time limit: the loop ends once handleEvent records that the network is back.
    while (!isNetworkAvailable) {
        co_await engine::NextFrame();
    }
}

// Returns when the queue is idle, missing, or still busy at the limit, so a stuck job delays the
// bot but cannot block it. Callers therefore cannot take an idle queue for granted.
engine::Routine MegaPlayer::WaitForIdleQueue()
{
    const double limit = engine::Time::RealtimeSinceStartup() + QUEUE_IDLE_LIMIT;
    for (;;) {
        const ActionQueue* const queue = ActionQueue::instance.Get();
        if (queue == nullptr || !queue->HasActiveJob()) {
            co_return;
        }
        if (engine::Time::RealtimeSinceStartup() >= limit) {
            Logger::LogWarning(Tagged("QueueStillBusy"));
            co_return;
        }
        co_await engine::NextFrame();
    }
}

// Runs one stage of the turn, chosen by the dice. Before the roll it offers a double or rolls,
// then ends; after the roll it plays moves until the dice are used up or nothing can be played.
engine::Routine MegaPlayer::TurnRoutine()
{
    if (!match || !match->turnDecided || match->gameFinished || !decisions) {
        co_return;
    }
    co_await WaitForNetwork();
    if (Controller() == nullptr || match->gameFinished) {
        co_return;
    }
    co_await engine::NextFrame();
    GameController* controller = Controller();
    if (controller == nullptr || !isBotTurn() || !controller->diceRoller || !controller->moveController
        || !controller->doubleState) {
        co_return;
    }
    // Both references are used only up to the next wait; code after a wait goes through a freshly
    // fetched controller.
    DiceRoller& dice = *controller->diceRoller;
    const DoubleState& cube = *controller->doubleState;

    if (!dice.isDiceRolled) {
        const bool cubeIsOurs = cube.IsOpponentTurn() || cube.turn == DoubleState::Turn::NEUTRAL;
        // The cube must be centred or the bot's. The cheap checks come first, so the position is
        // read only when an offer is allowed.
        if (cubeIsOurs && cube.CanOpponentOfferDouble() && decisions->ShouldOfferDouble(controller->GetPosition())) {
            co_await engine::WaitSeconds(decisions->OfferDelay());
            // The match can end or the turn can pass during the delay, and an offer sent then
            // would be out of place.
            if (IsLive() && isBotTurn() && Controller() != nullptr) {
                Logger::Log(Tagged("OfferDouble"));
                Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFERED>(
                    this, TimestampResolver::GetServerCurrentTimestamp());
            }
            co_return;
        }
        co_await WaitFor(decisions->RollDelay());
        if (IsLive() && isBotTurn() && Controller() != nullptr) {
            Logger::Log(Tagged("Roll"));
            Events::ariseRemoteHandlers<Events::O_DICE_ROLLED>(this);
        }
        co_return;
    }

    if (!controller->moveController->AnyMoveAvailable(false, dice.diceNumbers) || dice.IsAllDone()) {
        // The match flow shows the move-unavailable popup; its hiding hands the turn back.
        co_await WaitForNetwork();
        co_return;
    }
    co_await WaitFor(decisions->ThinkDelay());
    co_await WaitForNetwork();
    controller = Controller();
    if (controller == nullptr || !controller->diceRoller) {
        co_return;
    }
    int diceLeft = 0;
    for (const int number : controller->diceRoller->diceNumbers) {
        // Only positive numbers count as unused: 0 and 4 leave one die.
        diceLeft += number > 0 ? 1 : 0;
    }
    if (diceLeft == 0) {
        ConfirmMove();
        co_return;
    }

    // Each pass chooses a play from the position as it now stands, so dice left over from a partly
    // sent play are considered again.
    for (;;) {
        // The position is read from the scene: it must have shown every move sent so far.
        co_await WaitForIdleQueue();
        controller = Controller();
        if (controller == nullptr || !controller->diceRoller) {
            co_return;
        }
        // If the match is over or the turn has already passed, ConfirmMove returns without effect;
        // it acts here when the dice are used up.
        if (!IsLive() || controller->diceRoller->IsAllDone() || !isBotTurn()) {
            ConfirmMove();
            co_return;
        }
        // One side has all 15 checkers off, so dice still unused must not lead to another choice.
        if (controller->GetOffCheckerContainer(true).CountCheckers() >= Board::NUM_CHECKERS
            || controller->GetOffCheckerContainer(false).CountCheckers() >= Board::NUM_CHECKERS) {
            ConfirmMove();
            co_return;
        }
        const std::optional<Board::Play> play
            = decisions->ChoosePlay(controller->GetPosition(), controller->diceRoller->diceNumbers);
        if (!play) {
            Logger::LogWarning(Tagged("NoPossibleMoves"));
            ConfirmMove();
            co_return;
        }
        // Filled in by SendPlay through a reference, which stays valid because this routine is
        // suspended while it waits for SendPlay.
        bool movedAny = false;
        co_await SendPlay(*play, movedAny);
        if (!movedAny) {
            // Choosing again on the same position would choose the same play for ever.
            Logger::LogWarning(Tagged("NoMakeableMove: " + play->movePattern()));
            // Lets queued work finish, within the limit, before the turn passes.
            co_await WaitForIdleQueue();
            ConfirmMove();
            co_return;
        }
    }
}

// Sends the moves one by one, with a delay after each. It can stop partway; movedAny then still
// tells the caller whether the position has changed.
engine::Routine MegaPlayer::SendPlay(const Board::Play& play, bool& movedAny)
{
    GameController* controller = Controller();
    if (controller == nullptr) {
        co_return;
    }
    for (const Board::Move& move : MegaDecisions::MakeableMoves(controller->GetPosition(), play)) {
        // The previous move must have reached the scene first, since the check for an empty source
        // below reads the containers.
        co_await WaitForIdleQueue();
        controller = Controller();
        if (controller == nullptr || !controller->diceRoller || controller->diceRoller->IsAllDone() || !IsLive()
            || !isBotTurn()) {
            co_return;
        }
        CheckerContainer* const from = GetContainer(*controller, Board::PLAYER_OPPONENT, move.fromPip);
        CheckerContainer* const to = GetContainer(*controller, Board::PLAYER_OPPONENT, move.toPip);
        if (from == nullptr || to == nullptr || from->IsEmpty()) {
            // Skips only this move; the later ones are still tried.
            continue;
        }
        MoveIt({ move.diceNumber, from, to });
        movedAny = true;
        co_await WaitFor(decisions->MoveDelay());
    }
}

engine::Routine MegaPlayer::DoubleAnswerRoutine()
{
    if (!decisions) {
        co_return;
    }
    // A plain wait, so pause credit does not shorten the answer delay as it does the waits made
    // through WaitFor.
    co_await engine::WaitSeconds(decisions->AnswerDelay());
    co_await WaitForNetwork();
    const GameController* const controller = Controller();
    if (controller == nullptr || !controller->doubleState || !IsLive()) {
        co_return;
    }
    const DoubleState& cube = *controller->doubleState;
    if (!cube.CanOfferDouble()) {
        // The offer panel's own time-out answers for the bot.
        co_return;
    }
    // The position is read after the waits, so the answer fits the board as it stands now.
    const MegaDecisions::DoubleAnswer answer = decisions->AnswerDouble(controller->GetPosition(),
        cube.RedoubleIsActive() ? MegaDecisions::Redoubling::Allowed : MegaDecisions::Redoubling::NotAllowed);
    Logger::Log(Tagged("DoubleAnswer: " + std::to_string(static_cast<int>(answer))));
    Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFER_RESPONSE>(this, static_cast<int>(answer));
    // Accepting during the bot's own turn settles a redouble of its offer, so the bot still has to
    // play on. When the user made the offer, the turn stays with the user.
    if (answer == MegaDecisions::DoubleAnswer::Accept && isBotTurn()) {
        co_await TurnRoutine();
    }
}

} // namespace bots
