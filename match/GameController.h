// The root component of the gameplay scene: when the scene wakes it builds the match around the
// board (the trays, the cube, the dice roller, the match flow, the gameplay UI, the result tracker
// and, against the computer, the bot player), at its start the point stacks, the move controller
// and the opening position. It owns the scene's buttons and popups, turns presses into bus events,
// decides what the end-of-game screen offers, and leads out to the lobby or a new search. Every
// other component of the scene reaches it through GameController::instance.
//
// The scene builder (GamePlayScene) creates its object inactive, sets the references below, then
// activates it, as a scene editor would.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "core/DatabaseEntities/Board.h"
#include "core/EventHandlerComponent.h"
#include "match/BoardView.h"
#include "match/GameControllerView.h"
#include "platform/engine/Handle.h"
#include "platform/render/Sprite.h"

class CheckerContainer;
class CheckerInfo;
class DiceRoller;
class DoubleOfferredPanel;
class DoubleState;
class GameMatch;
class GamePlayTracker;
class MoveController;
class BubbleAnimator;
namespace ui {
class Image;
class Label;
class Popup;
} // namespace ui

class GameController : public EventHandlerComponent, public GameControllerView {
public:
    // Developer layouts, chosen by whoever builds the scene; normal play runs with NONE.
    enum class TestMode {
        NONE = 0,
        SIKH_KABAB = 1,
        EATING = 2,
        DEAD_CHECKERS = 3,
        RESTORE_GAME_MAP = 4,
        MEGA_EATING = 5,
        REAL_TEST = 6,
    };

    static constexpr float BEAD_SHADOW_AMOUNT_PERCENT = 0.1f;
    static constexpr int SIKH_KABAB_TEST_COUNT = 9;

    // The controller of the gameplay scene now loaded; gone once that scene is unloaded.
    static inline engine::Handle<GameController> instance;
    // Scale of the checkers (the screen fitting sets it on near-square screens).
    static inline float& checkersScale = BoardView::checkersScale;

    GameController();
    ~GameController() override;

    // Lookups the other components of the scene use.
    CheckerContainer* GetHomeByNumber(int number) const;
    CheckerContainer& GetDeadCheckerContainer(bool userChecker) const;
    CheckerContainer& GetOffCheckerContainer(bool userChecker) const;
    static int MapLocalHomeNumberToOpponentHomeNumber(int number) { return 25 - number; }
    bool isUserWhiteChecker() const;
    CheckerInfo& InstantiateChecker(bool userChecker);
    DiceRoller* GetDiceRoller() const { return diceRoller.get(); }
    engine::Handle<render::SpriteRenderer> GetBoardSpriteRenderer() const;

    // Bound to the scene's buttons and dialogs.
    void RollButtonClicked();
    void UndoButtonClicked();
    void DoneButtonClicked();
    void DoubleButtonClicked();
    void AcceptDoubleOffer();
    void RejectDoubleOffer();
    void RedoubleDoubleOffer();
    void Resign(bool doubleRejected);
    void ToggleReceiveEmoticons();
    void Rematch();
    void LowBalanceOk();
    enum class ResultScreen { Won, Lost };
    void FindNewOpponent(ResultScreen from);
    void GoToLobby();
    void DoubleXpClicked();
    bool IsDeveloperLayout() const { return testMode != TestMode::NONE && testMode != TestMode::REAL_TEST; }

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

    // GameControllerView.
    std::weak_ptr<const void> LifeToken() const override { return engine::Component::LifeToken(); }
    std::shared_ptr<GameMatch> GetMatch() const override { return match; }
    std::shared_ptr<DoubleState> GetDoubleState() const override { return doubleState; }
    const DatabaseEntities::Board& GetBoardPlayed() const override { return BackgammonBoard; }
    match::Board GetPosition() const override;
    engine::Handle<ui::Popup> GetMoveUnavailablePopup() const override { return MoveUnavailablePopup; }
    engine::Handle<ui::Popup> GetRespondDoublePanel() const override { return RespondDoublePanel; }
    engine::Handle<ui::Popup> GetOfferDoublePanel() const override { return OfferDoublePanel; }
    engine::Handle<ui::Popup> GetGemBonusPopup() const override { return gemBonusPopup; }
    engine::Handle<ui::Popup> GetGemBalancePopup() const override { return gemBalancePopup; }
    engine::Handle<ui::Label> GetGemBalanceText() const override { return gemBalanceText; }

    // The board, its stacks, checker art and the references the stacks, the dice and the move
    // controller use (board, homesContainer, the checker sprites, beadShadowAmountPercent,
    // homeContainers, the bars and trays, boardSizeIndicator, boardSpriteRenderer, beadSize,
    // dicesContainer, remainMovesTop/Bottom, checkersHolder, the eaten-location indicators).
    engine::Handle<BoardView> board;
    int sikhKababTestCount = SIKH_KABAB_TEST_COUNT;
    std::unique_ptr<DiceRoller> diceRoller;
    std::unique_ptr<MoveController> moveController;
    TestMode testMode = TestMode::NONE;
    engine::Handle<engine::SceneObject> rollButton;
    engine::Handle<engine::SceneObject> undoButton;
    engine::Handle<engine::SceneObject> doneButton;
    engine::Handle<engine::SceneObject> doubleButton;
    engine::Handle<engine::SceneObject> winnerRematchButton;
    engine::Handle<engine::SceneObject> loserRematchButton;
    engine::Handle<ui::Popup> rematchUserLowBalancePopup;
    engine::Handle<ui::Popup> rematchFriendLowBalancePopup;
    engine::Handle<ui::Popup> YouStartPopup;
    engine::Handle<ui::Popup> RerollPopup;
    engine::Handle<ui::Popup> OpponentStartPopup;
    engine::Handle<ui::Popup> MoveUnavailablePopup;
    engine::Handle<ui::Popup> ResignPopup;
    engine::Handle<ui::Popup> levelUpPopup;
    engine::Handle<ui::Popup> gemBalancePopup;
    engine::Handle<ui::Popup> gemBonusPopup;
    engine::Handle<ui::Popup> redoubleRequestReceivedDialog;
    engine::Handle<ui::Label> gemBalanceText;
    engine::Handle<ui::Label> developmentModeText;
    engine::Handle<ui::Popup> matchPricePopup;
    engine::Handle<ui::Label> matchPriceText;
    std::unique_ptr<GamePlayTracker> gamePlayTracker;
    // The two players' panels (their clocks and profile panels are built on these places).
    engine::Handle<engine::SceneObject> UserInfoPanel;
    engine::Handle<engine::SceneObject> OpponentInfoPanel;
    engine::Handle<ui::Image> ReceiveEmoticonsToggle;
    engine::Handle<ui::Image> boardImage;
    render::Sprite SettingsOnImage;
    render::Sprite SettingsOffImage;
    engine::Handle<engine::SceneObject> EmojiReceivedPanel;
    engine::Handle<ui::Image> EmojiReceivedIcon;
    engine::Handle<engine::SceneObject> EmojiSentPanel;
    engine::Handle<ui::Image> EmojiSentIcon;
    render::Sprite ChatActionNormalImage;
    render::Sprite ChatActionDisabledImage;
    engine::Handle<ui::Popup> OfferDoublePanel;
    std::shared_ptr<DoubleState> doubleState;
    engine::Handle<engine::SceneObject> DoubleTop;
    engine::Handle<engine::SceneObject> DoubleMiddle;
    engine::Handle<engine::SceneObject> DoubleBottom;
    engine::Handle<ui::Popup> noNetworkPanel;
    engine::Handle<ui::Label> DoubleTopText;
    engine::Handle<ui::Label> DoubleMiddleText;
    engine::Handle<ui::Label> DoubleBottomText;
    DatabaseEntities::Board BackgammonBoard;
    engine::Handle<ui::Label> DoubleAmountText;
    engine::Handle<ui::Popup> RespondDoublePanel;
    engine::Handle<::DoubleOfferredPanel> DoubleOfferredPanel;
    engine::Handle<ui::Popup> youWonPanel;
    engine::Handle<ui::Popup> youLostPanel;
    engine::Handle<ui::Popup> opponentResignedPopup;
    std::shared_ptr<GameMatch> match;
    std::vector<engine::Handle<engine::SceneObject>> doubleXPS;
    // The friend of a duel (its user id), empty otherwise.
    std::string currentPlayingFriend;

protected:
    void Wake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ApplyBoardArt();
    // Lays out the developer layout; false for the two modes that play the opening.
    bool LayOutDeveloperBoard();
};
