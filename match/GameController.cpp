// Building the match around the board, the scene's buttons and the ways out of a match.
#include "match/GameController.h"

#include <fmt/format.h>

#include "core/AppPreferences.h"
#include "core/Backgammon.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "match/Board.h"
#include "match/CheckerContainer.h"
#include "match/DiceRoller.h"
#include "match/DoubleOffer.h"
#include "match/DoubleState.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "match/GamePlayTracker.h"
#include "match/GameplayUiManager.h"
#include "match/MatchEndOffers.h"
#include "match/MatchExit.h"
#include "match/MoveController.h"
#include "match/MoveRecord.h"
#include "match/MultiPlayerController.h"
#include "match/SceneToggles.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/device/DeviceActions.h"
#include "platform/ui/popup/Popup.h"

using match::Board;

namespace {

// The same text as GameActionsCollector::RECEIVE_EMOTICONS_KEY. It names the stored preference and
// is also the payload of SETTINGS_CHANGED, so changing it here alone would leave the two sides
// using different keys.
constexpr const char* RECEIVE_EMOTICONS_KEY = "sets-rec-emoticons";

using SceneToggles::Hide;
using SceneToggles::SetActive;
using SceneToggles::Show;

// The user's checkers in the user's numbering, the opponent's on scene point p at its index 25 - p.
void PutUser(Board& position, int point, int count)
{
    // Counts are added, not assigned, so repeated calls for one point pile up.
    position.checkers[Board::PLAYER_USER][static_cast<std::size_t>(point)] += count;
}

void PutOpponent(Board& position, int point, int count)
{
    // The bar and the borne-off slot are not points and keep their index; without that exception
    // BAR (25) would turn into 25 - 25 = 0. Scene point 6 becomes index 19, and scene point 20
    // becomes index 5.
    const int index = point == Board::BAR || point == Board::BEAR_OFF ? point : Board::BAR - point;
    position.checkers[Board::PLAYER_OPPONENT][static_cast<std::size_t>(index)] += count;
}

} // namespace

GameController::GameController()
{
    instance = engine::Handle<GameController>(this);
}

GameController::~GameController()
{
    // Clears the shared handle only while it still refers to this controller, so one that has
    // since taken its place stays registered.
    if (instance.Get() == this) {
        instance.Reset();
    }
}

// Prepares everything that must exist before Start. It stops early without a board or without a
// current match; in the second case the trays and the doubling state exist but there is no dice
// roller, tracker or UI component, which is why later methods test those pointers before use.
void GameController::Wake()
{
    Logger::Log("GC: Awake");
    instance = GetHandle<GameController>();
    // The selected board wins, then the first of the list if it is not null; failing both,
    // BackgammonBoard keeps the value it already had.
    if (const auto selected = GameMatchHooks::SelectedBoard()) {
        BackgammonBoard = *selected;
    } else if (const auto boards = GameMatchHooks::Boards(); !boards.empty() && boards.front()) {
        BackgammonBoard = *boards.front();
    }
    // Created ahead of the early returns, because Start sends it out with DOUBLE_STATE_CHANGED
    // even when there is no match.
    doubleState = std::make_shared<DoubleState>(engine::Handle<GameControllerView>(this));
    ui::DeviceActions::SetScreenNeverSleeps(true);
    BoardView* const view = board.Get();
    if (view == nullptr) {
        Logger::LogError("GC: no board in the scene");
        return;
    }
    view->beadShadowAmountPercent = BEAD_SHADOW_AMOUNT_PERCENT;
    view->ComputeBeadSize();
    view->CreateTrays();

    match = GameMatchHooks::CurrentMatch();
    if (!match) {
        Logger::LogWarning("GC: no current match");
        return;
    }
    view->match = match;
    Logger::Log(fmt::format("GC: Boards: {}, selected: {}", GameMatchHooks::Boards().size(),
        BackgammonBoard.ToSerializable().ToJson().dump()));
    // Needs BackgammonBoard to be chosen already: the sprites are looked up by its ID, and the
    // doubling limit below comes from the same record.
    ApplyBoardArt();
    doubleState->MaxDouble = BackgammonBoard.MaximumDouble();

    // The controller owns the roller and the view only borrows a raw pointer, which OnDestroy has
    // to clear.
    diceRoller = std::make_unique<DiceRoller>(*view);
    view->diceRoller = diceRoller.get();
    SetActive(doneButton, false);
    SetActive(undoButton, false);
    SetActive(rollButton, false);

    // The order is the bus order: the UI hears an event before the match flow, and both before the
    // result tracker; the move controller and the dice roller join at the start, after all three.
    Object().AddComponent<GameplayUiManager>(GetHandle<GameController>());
    Object().AddComponent<MultiPlayerController>(GetHandle<GameController>());
    gamePlayTracker = std::make_unique<GamePlayTracker>(engine::Handle<GameControllerView>(this));
    // The lambda captures nothing, so the hook does not depend on the lifetime of this controller.
    GameMatchHooks::isKillMove = [](const MoveRecord& record) { return record.isKillMove; };

    if (ui::Image* toggle = ReceiveEmoticonsToggle.Get()) {
        // A preference that was never stored reads as 1, so the toggle starts out as on.
        toggle->SetSprite(
            AppPreferences::GetInt(RECEIVE_EMOTICONS_KEY, 1) == 1 ? SettingsOnImage : SettingsOffImage);
    }
    Logger::Log("GC: Awake finished");

    if (match->isBot && GameMatchHooks::addBotPlayer) {
        GameMatchHooks::addBotPlayer(Object());
    }
    // The text survives only in a bot match with logging enabled. A human match destroys it even
    // with logging on, since isBot is false and the negated condition becomes true.
    if (!(match->isBot && Logger::LOG_ENABLED) && developmentModeText) {
        developmentModeText->Object().Destroy();
    }
}

// Replaces the art on the view with the sprites of the chosen board. A sprite that is missing
// leaves the current one in place, so a partial set still gives a usable board. The view is
// dereferenced unchecked: call it only once the board is known to exist, as Wake does.
void GameController::ApplyBoardArt()
{
    BoardView& view = *board;
    const std::optional<Backgammon::BoardSprites> sprites = Backgammon::loadBoardSprites(BackgammonBoard.ID);
    if (!sprites) {
        Logger::LogWarning("BoardLoadError: Board sprites not loaded???");
        return;
    }
    // Finds a sprite through its position in BOARD_SPRITE_NAMES, so that list and the loaded array
    // must keep the same order. The reference points into the local sprites and must not be kept
    // beyond this method.
    const auto sprite = [&](std::string_view name) -> const render::Sprite& {
        for (std::size_t i = 0; i < Backgammon::BOARD_SPRITE_NAMES.size(); ++i) {
            if (Backgammon::BOARD_SPRITE_NAMES[i] == name) {
                return (*sprites)[i];
            }
        }
        // Static because the lambda returns a reference, which would dangle if the empty sprite
        // were a local.
        static const render::Sprite none;
        return none;
    };
    if (const render::Sprite& art = sprite("board"); art) {
        if (ui::Image* image = boardImage.Get()) {
            image->SetSprite(art);
        }
        if (render::SpriteRenderer* table = view.boardSpriteRenderer.Get()) {
            table->SetSprite(art);
        }
        Logger::Log("BoardLoaded: Board image loaded successfully");
    } else {
        Logger::LogWarning("BoardLoadError: BoardImage not loaded:???");
    }
    const auto take = [&](std::string_view name, render::Sprite& into) {
        if (const render::Sprite& art = sprite(name); art) {
            into = art;
        }
    };
    take("black-piece", view.blackCheckerImage);
    take("white-piece", view.whiteCheckerImage);
    take("black-piece-top-1", view.blackBeadEatenTop);
    take("black-piece-top-2", view.blackBeadEatenBottom);
    take("white-piece-top-1", view.whiteBeadEatenTop);
    take("white-piece-top-2", view.whiteBeadEatenBottom);
}

// Second stage after Wake: creates the move controller, starts the roller, builds the points, and
// only then lays out checkers, either a developer position or the opening one.
void GameController::Start()
{
    Logger::Log(fmt::format("GC: Start {}", Object().InstanceId()));
    BoardView* const view = board.Get();
    if (view == nullptr) {
        return;
    }
    moveController = std::make_unique<MoveController>(*view);
    view->moveController = moveController.get();
    if (diceRoller) {
        diceRoller->Start();
    }
    view->CreatePoints();
    // Stays empty when the hook is not set, and Rematch then does nothing.
    currentPlayingFriend = GameMatchHooks::sessionFriendId ? GameMatchHooks::sessionFriendId() : "";
    // A developer layout ends the start here: no opening position, no first DOUBLE_STATE_CHANGED
    // and no network panel.
    if (LayOutDeveloperBoard()) {
        return;
    }
    view->PlaceCheckers(Board::Opening());
    const auto home = [&](int number) {
        const CheckerContainer* stack = view->GetHomeByNumber(number);
        return stack != nullptr && stack->userHome() ? "True" : "False";
    };
    Logger::Log(std::string("IsUserHome23?: ") + home(23));
    Logger::Log(std::string("IsUserHome18?: ") + home(18));
    // Gives listeners the initial doubling state, once the checkers are in place.
    Events::ariseHandlers<Events::DOUBLE_STATE_CHANGED>(this, doubleState);
    Logger::Log("GC: Start finished");
    // Covers a match that begins offline; later changes arrive through handleEvent.
    if (GameMatchHooks::IsNoNetwork()) {
        Show(noNetworkPanel);
    }
}

// Returns true when a test position was placed instead of the opening. It expects a board whose
// points already exist, since both the view and the homes it highlights are used without a null
// check.
bool GameController::LayOutDeveloperBoard()
{
    BoardView& view = *board;
    Board position;
    switch (testMode) {
    case TestMode::NONE:
    case TestMode::REAL_TEST:
        return false;
    case TestMode::SIKH_KABAB:
        for (int point = 1; point <= 24; ++point) {
            PutUser(position, point, sikhKababTestCount);
        }
        PutUser(position, Board::BAR, 3);
        PutOpponent(position, Board::BAR, 3);
        break;
    case TestMode::EATING:
        // Both sides total 15: the user has 1 checker on point 2 and 14 borne off, the opponent
        // all 15 on scene point 6, which is its own index 19.
        PutUser(position, 2, 1);
        PutUser(position, Board::BEAR_OFF, 14);
        PutOpponent(position, 6, 15);
        break;
    case TestMode::DEAD_CHECKERS:
        PutUser(position, 2, 14);
        PutUser(position, Board::BAR, 1);
        PutOpponent(position, 1, 14);
        PutOpponent(position, Board::BAR, 1);
        break;
    case TestMode::RESTORE_GAME_MAP:
        break;
    case TestMode::MEGA_EATING:
        // The opponent gets 5 x 2 = 10 checkers here and 5 more on scene point 19, 15 in all. In
        // its own numbering these are points 5 down to 1 and point 6, so its whole home is held
        // while the user's 15 checkers wait on the bar.
        for (int point = 20; point <= 24; ++point) {
            PutOpponent(position, point, 2);
        }
        PutOpponent(position, 19, 5);
        PutUser(position, Board::BAR, 15);
        break;
    }
    view.PlaceCheckers(position);
    if (testMode == TestMode::SIKH_KABAB) {
        for (int point = 1; point <= 24; ++point) {
            view.GetHomeByNumber(point)->HighlightDrop(true);
        }
    }
    return true;
}

// Undoes Wake and Start. The view may already be gone, so it is tested each time, and its borrowed
// pointers are cleared before the roller and the move controller are released.
void GameController::OnDestroy()
{
    Logger::Log(fmt::format("GC: OnDestroy {}", Object().InstanceId()));
    ui::DeviceActions::SetScreenNeverSleeps(false);
    if (BoardView* view = board.Get()) {
        view->moveController = nullptr;
        view->diceRoller = nullptr;
    }
    if (diceRoller) {
        diceRoller->Release();
    }
    if (gamePlayTracker) {
        gamePlayTracker->Detach();
    }
    if (moveController) {
        moveController->Release();
    }
    if (BoardView* view = board.Get(); view != nullptr && view->checkersHolder) {
        view->checkersHolder->Destroy();
    }
}

CheckerContainer* GameController::GetHomeByNumber(int number) const
{
    return board ? board->GetHomeByNumber(number) : nullptr;
}

// Unlike GetHomeByNumber this returns a reference and cannot report a missing board, so the caller
// must make sure there is one. The same holds for GetOffCheckerContainer and InstantiateChecker.
CheckerContainer& GameController::GetDeadCheckerContainer(bool userChecker) const
{
    return board->GetDeadCheckerContainer(userChecker);
}

CheckerContainer& GameController::GetOffCheckerContainer(bool userChecker) const
{
    return board->GetOffCheckerContainer(userChecker);
}

// The host plays white and the guest black; without a match the user counts as white.
bool GameController::isUserWhiteChecker() const
{
    return !match || match->isHost;
}

CheckerInfo& GameController::InstantiateChecker(bool userChecker)
{
    return board->InstantiateChecker(userChecker);
}

engine::Handle<render::SpriteRenderer> GameController::GetBoardSpriteRenderer() const
{
    return board ? board->boardSpriteRenderer : engine::Handle<render::SpriteRenderer>();
}

// Builds a new Board from the view on each call, so changing the result does not move checkers in
// the scene. Without a view it is a default Board.
match::Board GameController::GetPosition() const
{
    return board ? Board(*board) : Board();
}

void GameController::RollButtonClicked()
{
    Events::ariseHandlers<Events::ROLL_CLICKED>(this);
}

void GameController::UndoButtonClicked()
{
    Events::ariseHandlers<Events::UNDO_CLICKED>(this);
}

// Passes a cloned list, so that listeners do not hold the move controller's own container. Without
// a move controller the event still goes out, with an empty list.
void GameController::DoneButtonClicked()
{
    Logger::Log("DoneClicked");
    std::vector<std::shared_ptr<MoveRecord>> moves;
    if (moveController) {
        moves = ExtensionMethods::Clone(moveController->moveRecords);
    }
    Events::ariseHandlers<Events::DONE_CLICKED>(this, std::move(moves));
}

void GameController::DoubleButtonClicked()
{
    // Both buttons go before the offer is made, so the user can neither offer twice nor roll while
    // it is pending.
    SetActive(doubleButton, false);
    SetActive(rollButton, false);
    DoubleOffer::Press(this, engine::Handle<GameControllerView>(this));
}

void GameController::AcceptDoubleOffer()
{
    Logger::Log("GC:AcceptDoubleOffer");
    Events::ariseHandlers<Events::DOUBLE_OFFER_ACCEPT_CLICKED>(this);
}

void GameController::RejectDoubleOffer()
{
    Logger::Log("GC:RejectDoubleOffer");
    Events::ariseHandlers<Events::DOUBLE_OFFER_REJECT_CLICKED>(this);
}

void GameController::RedoubleDoubleOffer()
{
    Logger::Log("GC:RedoubleClicked");
    Events::ariseHandlers<Events::DOUBLE_OFFER_REDOUBLE_CLICKED>(this);
}

// The flag travels as the event's data, letting listeners tell a resignation that follows a
// rejected double from a plain one.
void GameController::Resign(bool doubleRejected)
{
    Hide(ResignPopup);
    Events::ariseHandlers<Events::RESIGN_CLICKED>(this, doubleRejected);
}

// Flips between 1 and 0; with nothing stored the value counts as 1, so the first press stores 0.
// The preference is written before the event is raised, so a listener that reads it back gets the
// new value.
void GameController::ToggleReceiveEmoticons()
{
    const int next = AppPreferences::GetInt(RECEIVE_EMOTICONS_KEY, 1) == 1 ? 0 : 1;
    AppPreferences::SetInt(RECEIVE_EMOTICONS_KEY, next);
    if (ui::Image* toggle = ReceiveEmoticonsToggle.Get()) {
        toggle->SetSprite(next == 1 ? SettingsOnImage : SettingsOffImage);
    }
    Events::ariseHandlers<Events::SETTINGS_CHANGED>(this, std::string(RECEIVE_EMOTICONS_KEY));
}

void GameController::Rematch()
{
    if (currentPlayingFriend.empty()) {
        return;
    }
    MatchExit::Rematch(rematchUserLowBalancePopup, rematchFriendLowBalancePopup);
}

void GameController::LowBalanceOk()
{
    MatchExit::LowBalanceOk();
}

void GameController::FindNewOpponent(ResultScreen from)
{
    MatchExit::FindNewOpponent(this,
        from == ResultScreen::Won ? MatchExit::ResultPanel::Won : MatchExit::ResultPanel::Lost, youWonPanel,
        youLostPanel);
}

void GameController::GoToLobby()
{
    MatchExit::GoToLobby(this, youWonPanel, youLostPanel);
}

void GameController::DoubleXpClicked()
{
    MatchExit::DoubleXpClicked();
}

void GameController::handleEvent(EventSender, int eventId, const std::any& data)
{
    switch (eventId) {
    case Events::NETWORK_AVAILABILITY_CHANGED: {
        const bool reachable = Events::DataOf<Events::NETWORK_AVAILABILITY_CHANGED>(data);
        // The panel needs a running match, a lost connection and a normal layout all at once. Any
        // other combination hides it, so losing the network after the match has finished also
        // takes the panel away.
        if (match && !match->gameFinished && !reachable && !IsDeveloperLayout()) {
            Show(noNetworkPanel);
        } else {
            Hide(noNetworkPanel);
        }
        break;
    }
    case Events::GAME_RESULT:
        // An inactive controller ignores the result, and so does an active one when the event
        // carries an empty result.
        if (Object().IsActiveInHierarchy()) {
            if (const auto& result = Events::DataOf<Events::GAME_RESULT>(data)) {
                MatchEndOffers::Show(
                    *result, { doubleXPS, winnerRematchButton, loserRematchButton, noNetworkPanel });
            }
        }
        break;
    default:
        break;
    }
}
