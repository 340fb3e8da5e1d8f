// The gameplay screen's rules: buttons, cube, popups, bubbles and the result screens.
#include "match/GameplayUiManager.h"

#include <fmt/format.h>

#include "core/AppPreferences.h"
#include "core/Backgammon.h"
#include "core/Constants.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/LevelUpManager.h"
#include "core/Logger.h"
#include "match/BubbleAnimator.h"
#include "match/ChatEmoji.h"
#include "match/CheckerContainer.h"
#include "match/DiceRoller.h"
#include "match/DoubleState.h"
#include "match/GameController.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "match/MatchResult.h"
#include "match/MoveController.h"
#include "match/Sagemind.h"
#include "match/SceneToggles.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/popup/Popup.h"

namespace {

// Read with a default of 1, so opponent emojis show until the preference holds some other value.
constexpr const char* RECEIVE_EMOTICONS_KEY = "sets-rec-emoticons";
// The count in an off container at which that side has borne off everything. The tests ">
// ALL_CHECKERS - 1" and ">= ALL_CHECKERS" below mean the same for whole counts.
constexpr int ALL_CHECKERS = match::Board::NUM_CHECKERS;

using SceneToggles::Hide;
using SceneToggles::SetActive;
using SceneToggles::Show;

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

} // namespace

// The XP total is captured here, before the game can pay anything out, because ShowResult measures
// a level change from this starting value.
GameplayUiManager::GameplayUiManager(engine::Handle<GameController> controller)
    : EventHandlerComponent(true)
    , gameController(std::move(controller))
    , userXPsAtStartup(LevelUpManager::instance().currentXPs)
{
}

// Looked up afresh on each call and may be null, so callers hold the returned pointer in a local
// and test it before use.
std::shared_ptr<GameMatch> GameplayUiManager::match() const
{
    return GameMatchHooks::CurrentMatch();
}

std::int64_t GameplayUiManager::DeviceMilliseconds()
{
    return static_cast<std::int64_t>(engine::Time::RealtimeSinceStartup() * 1000.0);
}

void GameplayUiManager::Start()
{
    const GameController* const controller = gameController.Get();
    if (controller == nullptr) {
        return;
    }
    if (ui::Label* gems = controller->gemBalanceText.Get()) {
        const auto profile = GameMatchHooks::Profile();
        gems->SetText(ExtensionMethods::ToReadableFormat(profile ? profile->GemBalance : 0));
    }
}

// Only records the flag. TurnChanged polls it each frame and holds back the turn's buttons until
// the app is resumed.
void GameplayUiManager::OnAppPause(bool paused)
{
    isPaused = paused;
}

// Stops event delivery but leaves the controller handle and any running routine alone, so routines
// make their own checks after each wait.
void GameplayUiManager::Detach()
{
    UnsubscribeFromBus();
}

bool GameplayUiManager::IsUsersTurn() const
{
    const auto current = match();
    return current && current->isMyTurn;
}

// Handles events raised on this device. A missing controller means the scene has gone, so the
// component unsubscribes instead of touching its widgets. A missing match does not detach here, so
// each case that needs the match tests for it.
void GameplayUiManager::handleEvent(EventSender sender, int eventId, const std::any& data)
{
    GameController* const controller = gameController.Get();
    if (controller == nullptr) {
        Detach();
        return;
    }
    switch (eventId) {
    case Events::DICE_ROLL_STARTED:
        SetActive(controller->doneButton, false);
        SetActive(controller->undoButton, false);
        SetActive(controller->rollButton, false);
        SetActive(controller->doubleButton, false);
        break;
    case Events::DONE_CLICKED:
        SetActive(controller->doneButton, false);
        SetActive(controller->undoButton, false);
        SetActive(controller->rollButton, false);
        break;
    case Events::ROLL_CLICKED:
        SetActive(controller->doubleButton, false);
        break;
    case Events::DOUBLE_CLICKED:
        Show(controller->OfferDoublePanel);
        SetActive(controller->rollButton, false);
        SetActive(controller->doubleButton, false);
        break;
    case Events::CHECKER_MOVED:
    case Events::MOVE_UNDONE:
        // Moves made on the opponent's turn must not bring up the user's Undo and Done.
        if (IsUsersTurn()) {
            RefreshUndoAndDone(true, true);
        }
        break;
    case Events::AUTO_DETECT_MOVE_ERROR:
        if (IsUsersTurn()) {
            // Done is left as it stands here, and the following check can only switch it on, when
            // the user's last checker is off.
            RefreshUndoAndDone(true, false);
            if (controller->GetOffCheckerContainer(true).CountCheckers() > ALL_CHECKERS - 1) {
                SetActive(controller->doneButton, true);
            }
        }
        break;
    case Events::MOVE_BLOCKED:
        // Done appears only if the user has already moved something this turn. It stays hidden
        // when all the user's checkers are off and autoEating is set, the same exception
        // RefreshUndoAndDone makes.
        if (IsUsersTurn() && controller->diceRoller && controller->diceRoller->MadeAnyMove()) {
            const bool autoEnding = controller->GetOffCheckerContainer(true).CountCheckers() == ALL_CHECKERS
                && Sagemind::autoEating;
            SetActive(controller->doneButton, !autoEnding);
        }
        break;
    case Events::DICE_ROLLED: {
        const auto current = match();
        // Rolls made before the turn is decided are skipped, so the opening roll never brings up
        // the no-move popup.
        if (!current || !current->turnDecided || current->gameFinished || !controller->moveController) {
            break;
        }
        const bool user = current->isMyTurn;
        if (!controller->moveController->AnyMoveAvailable(user, current->dice.numbers)) {
            Show(controller->MoveUnavailablePopup);
            // The extra event goes out only when the opponent is the one stuck. A blocked user
            // gets just the popup.
            if (!user) {
                Events::ariseHandlers<Events::OPPONENT_MOVES_BLOCKED>(this);
            }
        }
        break;
    }
    case Events::SHOULD_REROLL:
        Show(controller->RerollPopup);
        break;
    case Events::TURN_DECIDED: {
        const auto current = match();
        Show(current && current->isMyTurn ? controller->YouStartPopup : controller->OpponentStartPopup);
        break;
    }
    case Events::TURN_CHANGED:
        // Run as a routine because it may have to wait over several frames for the app to resume.
        StartRoutine([this] { return TurnChanged(); });
        break;
    case Events::DOUBLE_STATE_CHANGED:
        ShowCube();
        break;
    case Events::DOUBLE_OFFER_ACCEPT_CLICKED:
    case Events::DOUBLE_OFFER_REJECT_CLICKED:
    case Events::RESIGN_CLICKED:
        Hide(controller->RespondDoublePanel);
        Hide(controller->redoubleRequestReceivedDialog);
        break;
    case Events::DOUBLE_OFFER_REDOUBLE_CLICKED: {
        // The user can redouble from either the first offer's panel or the dialog for the
        // opponent's redouble. Which one is open has to be read before Hide is called, as the
        // answer decides which popup to wait for.
        const bool redoubleShown = controller->redoubleRequestReceivedDialog
            && controller->redoubleRequestReceivedDialog->IsOnShow();
        const engine::Handle<ui::Popup> answer
            = redoubleShown ? controller->redoubleRequestReceivedDialog : controller->RespondDoublePanel;
        Hide(answer);
        // The callback runs after the hide has finished, when the scene may already be gone. It
        // therefore captures a handle that it can test, not this component or the raw controller
        // pointer.
        const engine::Handle<GameController> owner = gameController;
        ExtensionMethods::DoAfterHide(answer, [owner] {
            if (owner) {
                Show(owner->OfferDoublePanel);
                SetActive(owner->rollButton, false);
                SetActive(owner->doubleButton, false);
            }
        });
        break;
    }
    case Events::EMOJI_CLICKED:
        ShowUserEmoji(data);
        break;
    case Events::GAME_RESULT:
        ShowResult(Events::DataOf<Events::GAME_RESULT>(data));
        break;
    case Events::BASE_POPUP_ANIMATION_EVENT:
        if (match()) {
            // The original sender is passed on, so listeners to ANIMATION_EVENT still see which
            // popup the notice came from.
            Events::ariseHandlers(sender, Events::ANIMATION_EVENT, data);
        }
        break;
    case Events::FORGET_CURRENT_MATCH:
        Detach();
        break;
    default:
        break;
    }
}

// Handles what arrives from the opponent. Unlike handleEvent, it also detaches when there is no
// current match, so the cases below can rely on the controller.
void GameplayUiManager::handleRemoteEvent(EventSender, int eventId, const std::any& data)
{
    GameController* const controller = gameController.Get();
    if (controller == nullptr || !match()) {
        Detach();
        return;
    }
    switch (eventId) {
    case Events::O_DOUBLE_OFFERED:
        Show(controller->RespondDoublePanel);
        break;
    case Events::O_DOUBLE_OFFER_RESPONSE:
        Hide(controller->OfferDoublePanel);
        // Response 2 is the opponent's redouble and opens the dialog that asks the user to answer
        // it. Any other response just closes the waiting panel.
        if (Events::DataOf<Events::O_DOUBLE_OFFER_RESPONSE>(data) == 2) {
            Show(controller->redoubleRequestReceivedDialog);
        }
        break;
    case Events::O_EMOJI_RECEIVED:
        ShowOpponentEmoji(Events::DataOf<Events::O_EMOJI_RECEIVED>(data));
        break;
    case Events::O_RESIGNED:
        Show(controller->opponentResignedPopup);
        Hide(controller->RespondDoublePanel);
        Hide(controller->OfferDoublePanel);
        break;
    default:
        break;
    }
}

// Recomputes the chosen buttons from the dice and the board. The controller is dereferenced
// untested, so callers must have checked it, as handleEvent does. Without a dice roller or move
// controller both buttons keep their state.
void GameplayUiManager::RefreshUndoAndDone(bool undoToo, bool doneToo)
{
    GameController* const controller = gameController.Get();
    DiceRoller* const dice = controller->diceRoller.get();
    MoveController* const moves = controller->moveController.get();
    if (dice == nullptr || moves == nullptr) {
        return;
    }
    if (undoToo) {
        SetActive(controller->undoButton, dice->CanUndo() && !moves->IsUndoBlocked());
    }
    if (!doneToo) {
        return;
    }
    const int off = controller->GetOffCheckerContainer(true).CountCheckers();
    // Done shows when the dice are used up, when no legal move is left for them, or when every
    // checker is off. With one die still playable and checkers on the board all three are false,
    // so the user must keep moving.
    bool done
        = dice->IsAllDone() || !moves->AnyMoveAvailable(true, dice->diceNumbers) || off > ALL_CHECKERS - 1;
    // Must come after the line above, which is true whenever all checkers are off; this turns Done
    // back off when autoEating is set.
    if (off == ALL_CHECKERS && Sagemind::autoEating) {
        done = false;
    }
    SetActive(controller->doneButton, done);
    Logger::Log(std::string("DoneButton:Active: ") + TrueFalse(done));
    Logger::Log(fmt::format("DoneButton:UserOffCheckers: {}", off));
}

// Shows Roll, and Double if the cube allows it, at the start of the user's turn. The controller
// and match are read after the pause loop, not before, because the turn may have passed or the
// game ended while the app was away.
engine::Routine GameplayUiManager::TurnChanged()
{
    Logger::Log(fmt::format(
        "GUM: TurnChanged. AppPaused? {}, MyTurn? {}", TrueFalse(isPaused), TrueFalse(IsUsersTurn())));
    while (isPaused) {
        co_await engine::NextFrame();
    }
    GameController* const controller = gameController.Get();
    const auto current = match();
    if (controller == nullptr || !current || !current->isMyTurn || current->gameFinished) {
        co_return;
    }
    // Once either side has borne off everything there is nothing left to roll for, so both Roll
    // and Double stay hidden.
    const bool someoneOff = controller->GetOffCheckerContainer(true).CountCheckers() >= ALL_CHECKERS
        || controller->GetOffCheckerContainer(false).CountCheckers() >= ALL_CHECKERS;
    const bool roll = !someoneOff;
    SetActive(controller->rollButton, roll);
    SetActive(controller->doubleButton,
        roll && controller->doubleState && controller->doubleState->DoubleIsActive());
    SetActive(controller->doneButton, false);
}

// Redraws the cube from the double state. One of three places is shown, or none while the board's
// DoubleCount is 0.
void GameplayUiManager::ShowCube()
{
    GameController* const controller = gameController.Get();
    if (!controller->doubleState) {
        return;
    }
    const DoubleState& cube = *controller->doubleState;
    const bool doubling = controller->BackgammonBoard.DoubleCount != 0;
    const engine::Handle<engine::SceneObject> places[]
        = { controller->DoubleMiddle, controller->DoubleTop, controller->DoubleBottom };
    const engine::Handle<ui::Label> texts[]
        = { controller->DoubleMiddleText, controller->DoubleTopText, controller->DoubleBottomText };
    // Indexes both arrays above, so their order must stay middle, top, bottom: nobody's cube sits
    // in the middle, the opponent's at the top, the user's at the bottom.
    const std::size_t shown = cube.turn == DoubleState::Turn::NEUTRAL ? 0
        : cube.turn == DoubleState::Turn::OPPONENT                    ? 1
                                                                      : 2;
    // An unturned cube reads MaxDouble instead of 1. With a multiplier of 4 it reads "4".
    const std::string value
        = std::to_string(cube.CurrentMultiplier == 1 ? cube.MaxDouble : cube.CurrentMultiplier);
    for (std::size_t i = 0; i < 3; ++i) {
        const bool on = doubling && i == shown;
        SetActive(places[i], on);
        if (ui::Label* text = texts[i].Get()) {
            text->SetText(value);
            // The label's parent is switched as well as the place itself, so a hidden place does
            // not leave its number on screen.
            if (engine::SceneObject* parent = text->Object().Parent()) {
                parent->SetActive(on);
            }
        }
    }
    if (ui::Label* amount = controller->DoubleAmountText.Get()) {
        amount->SetText(std::to_string(cube.NextMultiplier) + "X");
    }
    // The price label is rewritten only after a double; until then it keeps whatever text it had.
    if (cube.DidDouble()) {
        Logger::Log("DoubleStateChanged");
        if (ui::Label* price = controller->matchPriceText.Get()) {
            price->SetText(ExtensionMethods::ToReadableFormat(cube.GetMatchPrice()));
        }
    }
}

void GameplayUiManager::ShowUserEmoji(const std::any& data)
{
    GameController* const controller = gameController.Get();
    const ChatEmoji* const emoji = Events::DataOf<Events::EMOJI_CLICKED>(data);
    if (emoji == nullptr || !controller->EmojiSentPanel) {
        return;
    }
    if (ui::Image* icon = controller->EmojiSentIcon.Get()) {
        // The bubble's picture is copied from the tapped button's own image, so no lookup by id is
        // needed for the user's emoji.
        if (const auto* button = emoji->GetComponent<ui::Image>()) {
            icon->SetSprite(button->ActiveSprite());
        }
    }
    controller->EmojiSentPanel->SetActive(true);
    // Looked up on first use and kept. The handle tests false again if the animator is destroyed,
    // which triggers a new lookup.
    if (!SentEmojiAnimator) {
        SentEmojiAnimator = controller->EmojiSentPanel->GetComponent<BubbleAnimator>();
    }
    SentEmojiEndTime = DeviceMilliseconds() + EmojiShowDuration;
    if (BubbleAnimator* animator = SentEmojiAnimator.Get()) {
        // The old state is read before it is set, so SHOWING_OUT_BUBBLE is raised once per
        // opening. A second emoji sent while the bubble is up swaps the picture and extends the
        // time without raising it again.
        const bool wasShowing = animator->GetBool(BubbleAnimator::SHOWING);
        animator->SetBool(BubbleAnimator::SHOWING, true);
        if (!wasShowing) {
            Events::ariseHandlers<Events::SHOWING_OUT_BUBBLE>(this);
        }
    }
    StartRoutine([this] { return HideBubbleWhenDue(true); });
}

void GameplayUiManager::ShowOpponentEmoji(const std::string& id)
{
    if (AppPreferences::GetInt(RECEIVE_EMOTICONS_KEY, 1) != 1) {
        return;
    }
    GameController* const controller = gameController.Get();
    const render::Sprite picture = Backgammon::LoadEmoji(id);
    Logger::Log(fmt::format("EmojiReceived: {}, sprite: {}", id, picture ? "found" : "none"));
    // An id without a picture leaves the panel and any bubble already showing untouched.
    if (!picture || !controller->EmojiReceivedPanel) {
        return;
    }
    if (ui::Image* icon = controller->EmojiReceivedIcon.Get()) {
        icon->SetSprite(picture);
    }
    controller->EmojiReceivedPanel->SetActive(true);
    if (!ReceivedEmojiAnimator) {
        ReceivedEmojiAnimator = controller->EmojiReceivedPanel->GetComponent<BubbleAnimator>();
    }
    ReceivedEmojiEndTime = DeviceMilliseconds() + EmojiShowDuration;
    if (BubbleAnimator* animator = ReceivedEmojiAnimator.Get()) {
        animator->SetBool(BubbleAnimator::SHOWING, true);
    }
    StartRoutine([this] { return HideBubbleWhenDue(false); });
}

// Each emoji starts its own routine, and they share one end time per side. With 2600 ms, emojis at
// 0 and 1000 set the end to 2600, then 3600. The first routine wakes at 2600, sees 3600 and waits
// again; the second wakes at 3600 and hides the bubble. The first then wakes at 5200 and, if
// nothing newer came, clears a flag already false.
engine::Routine GameplayUiManager::HideBubbleWhenDue(bool sent)
{
    const double seconds = static_cast<double>(EmojiShowDuration) / 1000.0;
    for (;;) {
        co_await engine::WaitSeconds(seconds);
        BubbleAnimator* const animator = (sent ? SentEmojiAnimator : ReceivedEmojiAnimator).Get();
        // Checked after every wait, since the scene or the animator may have gone in the meantime.
        if (!Constants::isGameplayScene() || animator == nullptr) {
            co_return;
        }
        // A newer emoji moved the end time on: look again later.
        if ((sent ? SentEmojiEndTime : ReceivedEmojiEndTime) > DeviceMilliseconds()) {
            continue;
        }
        animator->SetBool(BubbleAnimator::SHOWING, false);
        co_return;
    }
}

// Closes the open questions and brings up the won or lost screen, after the level-up popup if one
// is due. A null result counts as no XP gained and shows the lost screen.
void GameplayUiManager::ShowResult(const std::shared_ptr<MatchResult>& result)
{
    GameController* const controller = gameController.Get();
    Hide(controller->ResignPopup);
    Hide(controller->RespondDoublePanel);
    const std::int64_t gained = result ? result->userXPs : 0;
    const int oldLevel = LevelUpManager::XPsToLevel(userXPsAtStartup);
    // Built from the starting total plus this game's gain, so it does not matter whether the level
    // manager has already been credited.
    const int newLevel = LevelUpManager::XPsToLevel(userXPsAtStartup + gained);
    Logger::Log(fmt::format("LEVEL:OLD: {}", oldLevel));
    Logger::Log(fmt::format("LEVEL:New: {}", newLevel));
    gameResult = result;
    const engine::Handle<ui::Popup> screen
        = result && result->userWon ? controller->youWonPanel : controller->youLostPanel;
    if (newLevel > oldLevel) {
        Show(controller->levelUpPopup);
        const engine::Handle<ui::Popup> levelUp = controller->levelUpPopup;
        // The result screen waits for the level-up popup to hide, and that wait is set up only
        // after LEVEL_UP_SECONDS. The lambdas hold handles to the two popups and not this
        // component, so they do not depend on it still existing.
        ExtensionMethods::DoAfter(LEVEL_UP_SECONDS,
            [levelUp, screen] { ExtensionMethods::DoAfterHide(levelUp, [screen] { Show(screen); }); });
    } else {
        Show(screen);
    }
    SetActive(controller->rollButton, false);
    SetActive(controller->doneButton, false);
    SetActive(controller->undoButton, false);
    SetActive(controller->doubleButton, false);
}
