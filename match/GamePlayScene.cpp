// Laying out the gameplay screen and wiring its controls to the controller.
#include "match/GamePlayScene.h"

#include <string>

#include "core/ActionQueue.h"
#include "core/Backgammon.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/ExtensionMethods.h"
#include "core/LevelUpManager.h"
#include "match/BoardSceneBuilder.h"
#include "match/BubbleAnimator.h"
#include "match/ChatEmoji.h"
#include "match/CubePanelArt.h"
#include "match/DoubleOfferredPanel.h"
#include "match/GameActionsCollector.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "match/InfoPanel.h"
#include "match/LocalGameMap.h"
#include "match/MatchResultView.h"
#include "match/OfferDoublePanel.h"
#include "match/Sagemind.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/popup/Popup.h"

namespace {

using Rect = render::Rect;

// The popups get a canvas of their own whose order, 20, is above the screen's 10, so dialogs layer
// over the board's controls.
constexpr int SCREEN_CANVAS_ORDER = 10;
constexpr int POPUP_CANVAS_ORDER = 20;
constexpr const char* SCREEN_CANVAS = "GameCanvas";
constexpr const char* POPUP_CANVAS = "GamePopupsCanvas";
// Where the board's middle band sits on the screen, between the two rows of points.
constexpr float BAND_Y = 905.0f;
// Shared by the four action buttons, and by the label under the Double button's word, which is
// placed from the button's bottom edge.
constexpr float BUTTON_HEIGHT = 110.0f;
// The bar's centre, where the cube stands.
constexpr float CUBE_X = 486.0f;
constexpr float CUBE_SIDE = 76.0f;
// Emoji the player can send, drawn under Images/emoji/.
constexpr const char* EMOJI_IDS[] = { "e-01", "e-02", "e-03", "e-04" };

// Builds one control of the middle band, stores its object in the controller's field and hands the
// button back so that the caller can attach the click.
ui::Button& ActionButton(engine::SceneObject& parent, const std::string& name, Rect rect,
    const std::string& term, std::string_view sprite, engine::Handle<engine::SceneObject>& field)
{
    ui::Button& button = CubePanelArt::Button(parent, name, rect, term, sprite);
    field = button.Object().GetHandle();
    // The button starts hidden; from here on it is shown and hidden through the handle just stored
    // in the field.
    button.Object().SetActive(false);
    return button;
}

// A popup that tells one thing and hides by itself.
engine::Handle<ui::Popup> Notice(
    engine::SceneObject& canvas, const std::string& name, const std::string& term)
{
    // 190 + 700 + 190 = 1080, so the notice is centred across the design width.
    ui::Popup& popup = CubePanelArt::Dialog(canvas, name, { 190, 840, 700, 200 });
    CubePanelArt::Caption(popup.Object(), "Text", { 20, 50, 660, 100 }, term, 52).Settings().bold = true;
    // A default for all notices; a caller that needs another time sets it again on the returned
    // popup, as BuildPopups does for noNetworkPanel.
    popup.SetAutoHide(GamePlayScene::NOTICE_SECONDS);
    // The back button does not dismiss a notice, so it stays for its full time.
    popup.SetHideOnBackButton(false);
    return popup.GetHandle<ui::Popup>();
}

// A dialog with a text and one button that hides it (the callback may do more).
engine::Handle<ui::Popup> Message(engine::SceneObject& canvas, const std::string& name,
    const std::string& term, const std::string& buttonTerm, std::function<void()> onPress)
{
    // 140 + 800 + 140 = 1080 centres this wider dialog in the same way.
    ui::Popup& popup = CubePanelArt::Dialog(canvas, name, { 140, 760, 800, 400 });
    CubePanelArt::Caption(popup.Object(), "Text", { 40, 50, 720, 160 }, term, 44).Settings().wrap = true;
    ui::Button& button = CubePanelArt::Button(
        popup.Object(), "OkButton", { 250, 250, 300, 110 }, buttonTerm, "Images/ui/button");
    // The click handler keeps a handle and not the reference, so a press that comes after the
    // popup is gone is recognised and skipped.
    const engine::Handle<ui::Popup> self = popup.GetHandle<ui::Popup>();
    // The popup is told to hide before the callback runs, so the callback may open another popup
    // or leave the scene without this one still waiting to be closed. An empty onPress is allowed
    // and makes the button a plain dismissal.
    button.onClick.AddListener([self, onPress] {
        if (self) {
            self->Hide();
        }
        if (onPress) {
            onPress();
        }
    });
    return self;
}

// A player's place above or below the board: the player's picture, name and level. The player
// panels of the account are built on it.
engine::Handle<engine::SceneObject> PlayerPlace(
    engine::SceneObject& canvas, const std::string& name, float y, const DatabaseEntities::Profile* profile)
{
    // Every part below copes with a null profile: the default picture, an empty name, the level
    // that 0 XP gives, and no flag. This is the case for the opponent's place when there is no
    // current match.
    ui::Image& background = ui::UiFactory::CreateImage(canvas, name,
        { GamePlayScene::PANEL_X, y, GamePlayScene::PANEL_WIDTH, GamePlayScene::PANEL_HEIGHT },
        ui::UiFactory::Sprite("Images/ui/panel"), ui::ImageType::Sliced);
    engine::SceneObject& place = background.Object();
    ui::Image& avatar = ui::UiFactory::CreateImage(place, "Avatar", { 20, 20, 140, 140 },
        ui::UiFactory::Sprite(
            std::string(Backgammon::AVATAR_PATH) + std::string(Backgammon::DEFAULT_AVATAR)));
    // The image already carries the default avatar, so the place has a picture whatever LoadAvatar
    // does with it later.
    Backgammon::LoadAvatar(profile, avatar.GetHandle<ui::Image>());
    // Names are the players' own: shown as typed, never as markup.
    ui::Label& playerName = ui::UiFactory::CreateLabel(place, "Name", { 190, 28, 560, 70 },
        profile != nullptr ? profile->Name : "", 48, ui::HorizontalAlign::Left);
    playerName.SetMode(ui::TextMode::Plain);
    ui::Label& level = CubePanelArt::Caption(place, "Level", { 190, 100, 400, 56 }, "LevelNumber", 36);
    level.SetAlignment(ui::HorizontalAlign::Left, ui::VerticalAlign::Middle);
    // The caption's term holds a LEVEL parameter; the level is worked out from the XP here and
    // filled in once, so a later change of XP does not reach this label by itself.
    level.SetParameter(
        "LEVEL", std::to_string(LevelUpManager::XPsToLevel(profile != nullptr ? profile->XP : 0)));
    // The flag needs a country code, which only a profile has.
    if (profile != nullptr) {
        ui::UiFactory::CreateImage(
            place, "Flag", { 900, 60, 80, 60 }, Backgammon::loadFlag(profile->CountryCode));
    }
    return place.GetHandle();
}

// Makes three copies of the doubling cube, one for each place it can stand, and gives the
// controller the object and the number label of each. Moving the cube is then a matter of showing
// one copy and hiding the others, with no animation of position.
void BuildCube(GameController& controller, engine::SceneObject& canvas)
{
    const auto place = [&](const std::string& name, float centreY, engine::Handle<engine::SceneObject>& field,
                           engine::Handle<ui::Label>& text) {
        // The rectangle is worked back from the centre: for centreY 960 and a side of 76 it runs
        // from 448 to 524 across and from 922 to 998 down.
        ui::Image& cube = ui::UiFactory::CreateImage(canvas, name,
            { CUBE_X - CUBE_SIDE * 0.5f, centreY - CUBE_SIDE * 0.5f, CUBE_SIDE, CUBE_SIDE },
            ui::UiFactory::Sprite("Images/ui/panel_light"), ui::ImageType::Sliced);
        // 64 is the face a doubling cube conventionally shows before anyone has doubled.
        ui::Label& value
            = ui::UiFactory::CreateLabel(cube.Object(), "Value", { 0, 0, CUBE_SIDE, CUBE_SIDE }, "64", 38);
        value.Settings().bold = true;
        value.SetColor(render::Color::Rgb(40, 44, 60));
        field = cube.Object().GetHandle();
        text = value.GetHandle<ui::Label>();
        // All three copies start hidden, so no cube is seen until the controller shows one.
        cube.Object().SetActive(false);
    };
    // The outer two stand 588 above and below the middle one (960 - 372 and 1548 - 960), and 960
    // is half the design height.
    place("DoubleTop", 372.0f, controller.DoubleTop, controller.DoubleTopText);
    place("DoubleMiddle", 960.0f, controller.DoubleMiddle, controller.DoubleMiddleText);
    place("DoubleBottom", 1548.0f, controller.DoubleBottom, controller.DoubleBottomText);
}

// Lays out the row of actions: Undo 60 to 240 and Done 260 to 440 on the left, Roll 540 to 730 and
// Double 745 to 935 on the right. The gap between 440 and 540 leaves room for the middle cube at
// 448 to 524, so widening a button here can cover it.
void BuildButtons(GameController& controller, engine::SceneObject& canvas)
{
    const engine::Handle<GameController> owner = controller.GetHandle<GameController>();
    // Ties a button to a controller method that takes nothing and returns nothing. The handle is
    // checked at each press, as the button may outlive the controller.
    const auto bind = [owner](ui::Button& button, void (GameController::*press)()) {
        button.onClick.AddListener([owner, press] {
            if (owner) {
                (owner.Get()->*press)();
            }
        });
    };
    bind(ActionButton(canvas, "RollButton", { 540, BAND_Y, 190, BUTTON_HEIGHT }, "Roll", "Images/ui/button",
             controller.rollButton),
        &GameController::RollButtonClicked);
    // Kept as a reference, unlike the other three, because the amount label is added inside it.
    ui::Button& doubleButton = ActionButton(canvas, "DoubleButton", { 745, BAND_Y, 190, BUTTON_HEIGHT },
        "Double", "Images/ui/button_orange", controller.doubleButton);
    bind(doubleButton, &GameController::DoubleButtonClicked);
    // The amount the cube would go to, under the button's word.
    ui::Label& amount = ui::UiFactory::CreateLabel(
        doubleButton.Object(), "DoubleAmountText", { 0, BUTTON_HEIGHT - 44, 190, 40 }, "2X", 30);
    amount.Settings().bold = true;
    // The controller keeps the label so it can replace the starting "2X" when the cube's next
    // value changes.
    controller.DoubleAmountText = amount.GetHandle<ui::Label>();
    // The amount takes 66 to 106 of the button's 110 height, so the word is shifted by 14 to make
    // room. The child is looked up by name; if the button art stops calling it "Text", the shift
    // is skipped without an error.
    if (auto* word = doubleButton.Object().FindChild("Text")) {
        ui::RectTransform::Of(*word).SetAnchoredPosition({ 0, -14 });
    }
    bind(ActionButton(canvas, "UndoButton", { 60, BAND_Y, 180, BUTTON_HEIGHT }, "Undo",
             "Images/ui/button_blue", controller.undoButton),
        &GameController::UndoButtonClicked);
    bind(ActionButton(canvas, "DoneButton", { 260, BAND_Y, 180, BUTTON_HEIGHT }, "Done", "Images/ui/button",
             controller.doneButton),
        &GameController::DoneButtonClicked);
}

// Places the gem balance near the user's panel, the match price near the opponent's, and an empty
// line for development text.
void BuildCounters(GameController& controller, engine::SceneObject& canvas)
{
    ui::UiFactory::CreateImage(
        canvas, "GemIcon", { 40, 1630, 56, 56 }, ui::UiFactory::Sprite("Images/icons/gem"));
    ui::Label& gems = ui::UiFactory::CreateLabel(
        canvas, "gemBalanceText", { 104, 1630, 220, 56 }, "0", 40, ui::HorizontalAlign::Left);
    controller.gemBalanceText = gems.GetHandle<ui::Label>();
    ui::UiFactory::CreateImage(
        canvas, "CoinIcon", { 40, 234, 56, 56 }, ui::UiFactory::Sprite("Images/icons/coin"));
    // Reads the price from the controller's board at this moment, so the selected board must be
    // assigned before this function is called; otherwise the label shows the price of the
    // controller's initial board.
    ui::Label& price = ui::UiFactory::CreateLabel(canvas, "matchPriceText", { 104, 234, 300, 56 },
        ExtensionMethods::ToReadableFormat(controller.BackgammonBoard.Price), 40, ui::HorizontalAlign::Left);
    controller.matchPriceText = price.GetHandle<ui::Label>();
    ui::Label& development = ui::UiFactory::CreateLabel(
        canvas, "developmentModeText", { 700, 1630, 340, 56 }, "", 30, ui::HorizontalAlign::Right);
    controller.developmentModeText = development.GetHandle<ui::Label>();
}

// Builds a hidden emoji bubble. It gives back two things: the bubble's object as the result, to
// show and hide, and its picture through icon, to set which emoji is seen.
engine::Handle<engine::SceneObject> Bubble(
    engine::SceneObject& canvas, const std::string& name, Rect rect, engine::Handle<ui::Image>& icon)
{
    ui::Image& bubble = ui::UiFactory::CreateImage(
        canvas, name, rect, ui::UiFactory::Sprite("Images/ui/panel_light"), ui::ImageType::Sliced);
    bubble.Object().AddComponent<BubbleAnimator>();
    // The picture starts with an empty sprite and is inset by 20 on each side: a bubble of 150 by
    // 150 holds a picture of 110 by 110.
    ui::Image& picture = ui::UiFactory::CreateImage(
        bubble.Object(), "Icon", { 20, 20, rect.w - 40, rect.h - 40 }, render::Sprite());
    picture.SetPreserveAspect(true);
    icon = picture.GetHandle<ui::Image>();
    bubble.Object().SetActive(false);
    return bubble.Object().GetHandle();
}

// Builds the chat controls: the sent bubble by the user's panel, the received one by the
// opponent's, the row of emoji to send, and the switch for receiving them.
void BuildEmoji(GameController& controller, engine::SceneObject& canvas)
{
    controller.EmojiSentPanel
        = Bubble(canvas, "EmojiSentPanel", { 820, 1540, 150, 150 }, controller.EmojiSentIcon);
    controller.EmojiReceivedPanel
        = Bubble(canvas, "EmojiReceivedPanel", { 820, 230, 150, 150 }, controller.EmojiReceivedIcon);
    // The emoji stand 76 apart and are 64 wide: 440, 516, 592 and 668, the last ending at 732. An
    // id added to EMOJI_IDS extends the row to the right.
    float x = 440.0f;
    for (const char* id : EMOJI_IDS) {
        ui::Image& image = ui::UiFactory::CreateImage(
            canvas, std::string("Emoji ") + id, { x, 1628, 64, 64 }, Backgammon::LoadEmoji(id));
        // The emoji component carries its own id, so the click below needs no knowledge of which
        // picture was pressed.
        auto& emoji = image.Object().AddComponent<ChatEmoji>(id);
        auto& button = image.Object().AddComponent<ui::Button>();
        const engine::Handle<ChatEmoji> handle = emoji.GetHandle<ChatEmoji>();
        button.onClick.AddListener([handle] {
            if (handle) {
                handle->Clicked();
            }
        });
        x += 76.0f;
    }
    // Both pictures are stored before the switch is made, as the switch takes its first picture
    // from the controller's field.
    controller.SettingsOnImage = ui::UiFactory::Sprite("Images/ui/toggle_on");
    controller.SettingsOffImage = ui::UiFactory::Sprite("Images/ui/toggle_off");
    // The switch is drawn as on to begin with; the controller holds both pictures and the image's
    // handle to redraw it.
    ui::Image& toggle = ui::UiFactory::CreateImage(
        canvas, "ReceiveEmoticonsToggle", { 440, 238, 96, 48 }, controller.SettingsOnImage);
    const engine::Handle<GameController> owner = controller.GetHandle<GameController>();
    toggle.Object().AddComponent<ui::Button>().onClick.AddListener([owner] {
        if (owner) {
            owner->ToggleReceiveEmoticons();
        }
    });
    controller.ReceiveEmoticonsToggle = toggle.GetHandle<ui::Image>();
    // A sample emoji 12 to the right of the switch (440 + 96 = 536, icon at 548) tells the player
    // what the switch is for.
    ui::UiFactory::CreateImage(
        canvas, "EmojiIcon", { 548, 238, 48, 48 }, Backgammon::LoadEmoji(EMOJI_IDS[0]));
}

// Builds either result screen from one layout. The won flag picks the object name, the title, the
// controller field for the rematch button and the value passed to FindNewOpponent; the rest is the
// same for both, so a change here alters both screens.
engine::Handle<ui::Popup> ResultScreen(GameController& controller, engine::SceneObject& canvas, bool won)
{
    const engine::Handle<GameController> owner = controller.GetHandle<GameController>();
    ui::Popup& popup
        = CubePanelArt::Dialog(canvas, won ? "youWonPanel" : "youLostPanel", { 90, 480, 900, 960 });
    // With the back button switched off, the player has to choose one of the panel's own buttons.
    popup.SetHideOnBackButton(false);
    engine::SceneObject& panel = popup.Object();
    CubePanelArt::Caption(panel, "Title", { 40, 40, 820, 110 }, won ? "YouWon" : "YouLost", 80)
        .Settings()
        .bold
        = true;
    // The view component receives the handles of the labels made below; they hold placeholder text
    // and zeros until a result is written to them.
    auto& view = panel.AddComponent<MatchResultView>();
    view.winKindText = CubePanelArt::Caption(panel, "WinKind", { 40, 160, 820, 60 }, "WinSingle", 40)
                           .GetHandle<ui::Label>();
    // Lays out one line of the result, icon, caption and right-aligned amount, and returns only
    // the amount, the one part that changes.
    const auto row = [&](const std::string& name, float y, std::string_view icon, const std::string& term) {
        ui::UiFactory::CreateImage(panel, name + "Icon", { 200, y, 64, 64 }, ui::UiFactory::Sprite(icon));
        CubePanelArt::Caption(panel, name + "Caption", { 280, y, 220, 64 }, term, 40)
            .SetAlignment(ui::HorizontalAlign::Left, ui::VerticalAlign::Middle);
        ui::Label& value = ui::UiFactory::CreateLabel(
            panel, name, { 500, y, 220, 64 }, "0", 44, ui::HorizontalAlign::Right);
        value.Settings().bold = true;
        return value.GetHandle<ui::Label>();
    };
    // The rows start 84 apart and are 64 tall, which leaves 20 between them.
    view.coinsText = row("CoinsWon", 260, "Images/icons/coin", "Coins");
    view.xpText = row("XpWon", 344, "Images/icons/star", "XP");
    view.gemsText = row("GemsWon", 428, "Images/icons/gem", "Gems");
    ui::Button& doubleXp = CubePanelArt::Button(
        panel, "DoubleXpButton", { 150, 530, 600, 110 }, "DoubleXp", "Images/ui/button_blue");
    doubleXp.onClick.AddListener([owner] {
        if (owner) {
            owner->DoubleXpClicked();
        }
    });
    // Hidden at first, like the rematch button below, so that each is offered only once the
    // controller shows it.
    doubleXp.Object().SetActive(false);
    // Both result screens add their button here, the won screen's first because BuildPopups builds
    // it first. The controller thus has one list to go through, whichever screen is on show.
    controller.doubleXPS.push_back(doubleXp.Object().GetHandle());
    ui::Button& rematch = CubePanelArt::Button(
        panel, "RematchButton", { 150, 660, 600, 110 }, "Rematch", "Images/ui/button_orange");
    rematch.onClick.AddListener([owner] {
        if (owner) {
            owner->Rematch();
        }
    });
    // Unlike the XP buttons, the rematch buttons go to separate fields, so the winner's and the
    // loser's can be shown independently.
    rematch.Object().SetActive(false);
    (won ? controller.winnerRematchButton : controller.loserRematchButton) = rematch.Object().GetHandle();
    ui::Button& lobby = CubePanelArt::Button(
        panel, "LobbyButton", { 60, 800, 370, 120 }, "GoToLobby", "Images/ui/button_grey");
    // Both ways out leave once the panel has hidden, so the buttons hide it.
    const engine::Handle<ui::Popup> self = popup.GetHandle<ui::Popup>();
    // The controller is called first, while the panel is still up, and the hide follows. Keep this
    // order: a step that waits for the panel to hide has to be in place before the hiding starts.
    lobby.onClick.AddListener([owner, self] {
        if (owner) {
            owner->GoToLobby();
        }
        if (self) {
            self->Hide();
        }
    });
    ui::Button& again = CubePanelArt::Button(
        panel, "NewOpponentButton", { 470, 800, 370, 120 }, "NewOpponent", "Images/ui/button");
    // The won flag is captured by value, so the controller learns which of the two panels the
    // player is leaving. The order of call and hide is the same as for the lobby button.
    again.onClick.AddListener([owner, won, self] {
        if (owner) {
            owner->FindNewOpponent(
                won ? GameController::ResultScreen::Won : GameController::ResultScreen::Lost);
        }
        if (self) {
            self->Hide();
        }
    });
    return popup.GetHandle<ui::Popup>();
}

// Builds the resign question on the popup canvas and the button that opens it on the screen
// canvas, which is why it takes both.
void BuildResign(GameController& controller, engine::SceneObject& canvas, engine::SceneObject& screen)
{
    const engine::Handle<GameController> owner = controller.GetHandle<GameController>();
    ui::Popup& popup = CubePanelArt::Dialog(canvas, "ResignPopup", { 140, 760, 800, 400 });
    CubePanelArt::Caption(popup.Object(), "Text", { 40, 50, 720, 120 }, "ResignQuestion", 48);
    ui::Button& resign = CubePanelArt::Button(
        popup.Object(), "ResignButton", { 60, 240, 320, 110 }, "Resign", "Images/ui/button_orange");
    // The false tells Resign that this is a plain resignation; the resign button on the double
    // panels passes true.
    resign.onClick.AddListener([owner] {
        if (owner) {
            owner->Resign(false);
        }
    });
    const engine::Handle<ui::Popup> self = popup.GetHandle<ui::Popup>();
    // Cancel changes nothing in the game, it only closes the question.
    CubePanelArt::Button(
        popup.Object(), "CancelButton", { 420, 240, 320, 110 }, "Cancel", "Images/ui/button_grey")
        .onClick.AddListener([self] {
            if (self) {
                self->Hide();
            }
        });
    controller.ResignPopup = self;
    // The button that opens it sits on the row above the user's panel, clear of its flag.
    ui::Button& open = CubePanelArt::Button(
        screen, "OpenResign", { 820, 1624, 220, 68 }, "Resign", "Images/ui/button_orange");
    open.onClick.AddListener([self, owner] {
        // Tested at each press and not when built, because the match comes later and may end while
        // the button is still visible. Without a match, or after its end, the press does nothing.
        if (self && owner && owner->match && !owner->match->gameFinished) {
            self->Show();
        }
    });
}

// Fills the controller's popup fields: the short notices, the panels of the doubling exchange, the
// low balance messages and the two result screens. The controller is still inactive here, so it
// finds all of them set when it wakes.
void BuildPopups(GameController& controller, engine::SceneObject& canvas)
{
    const engine::Handle<GameController> owner = controller.GetHandle<GameController>();
    controller.YouStartPopup = Notice(canvas, "YouStartPopup", "YouStart");
    controller.OpponentStartPopup = Notice(canvas, "OpponentStartPopup", "OpponentStarts");
    // Named for the sound it plays.
    controller.RerollPopup = Notice(canvas, "reroll", "RerollTie");
    controller.MoveUnavailablePopup = Notice(canvas, "MoveUnavailablePopup", "NoLegalMoves");
    controller.opponentResignedPopup = Notice(canvas, "opponentResignedPopup", "OpponentResigned");
    controller.levelUpPopup = Notice(canvas, "levelUpPopup", "LevelUp");
    controller.gemBonusPopup = Notice(canvas, "gemBonusPopup", "GemsEarned");
    controller.gemBalancePopup = Notice(canvas, "gemBalancePopup", "GemBalanceUpdated");
    controller.noNetworkPanel = Notice(canvas, "noNetworkPanel", "NoConnection");
    // Replaces the two seconds set by Notice with zero: a lost connection has no fixed length, so
    // this panel is not meant to leave on a timer.
    controller.noNetworkPanel->SetAutoHide(0);
    controller.matchPricePopup = Notice(canvas, "matchPricePopup", "MatchPrice");

    ::OfferDoublePanel& waiting = ::OfferDoublePanel::Create(canvas);
    // The panel component sits on the same object as its popup; the controller keeps the popup,
    // since that is what gets shown and hidden.
    controller.OfferDoublePanel = waiting.GetComponent<ui::Popup>();
    // The first offer and a redouble each get their own panel, but the same three answers with the
    // same handlers.
    for (const auto kind : { ::DoubleOfferredPanel::Kind::Double, ::DoubleOfferredPanel::Kind::Redouble }) {
        ::DoubleOfferredPanel& answer = ::DoubleOfferredPanel::Create(canvas, kind);
        answer.gameController = engine::Handle<GameControllerView>(&controller);
        // Wraps an action in the check that the controller still exists. It is generic because
        // every lambda passed to it has its own type.
        const auto press = [owner](auto action) {
            return [owner, action] {
                if (owner) {
                    action(*owner);
                }
            };
        };
        answer.AcceptButton->GetComponent<ui::Button>()->onClick.AddListener(
            press([](GameController& c) { c.AcceptDoubleOffer(); }));
        answer.RedoubleButton->GetComponent<ui::Button>()->onClick.AddListener(
            press([](GameController& c) { c.RedoubleDoubleOffer(); }));
        // Refusing a double gives up the game at the current stake, so this button does both: the
        // refusal first, then the resignation, with true to mark that it came from an offer.
        answer.ResignButton->GetComponent<ui::Button>()->onClick.AddListener(press([](GameController& c) {
            c.RejectDoubleOffer();
            c.Resign(true);
        }));
        // For a first offer the controller keeps both the popup and the panel itself; for a
        // redouble it keeps the popup alone.
        if (kind == ::DoubleOfferredPanel::Kind::Double) {
            controller.RespondDoublePanel = answer.GetComponent<ui::Popup>();
            controller.DoubleOfferredPanel = answer.GetHandle<::DoubleOfferredPanel>();
        } else {
            controller.redoubleRequestReceivedDialog = answer.GetComponent<ui::Popup>();
        }
    }
    // Both low balance messages end the same way. Message has already told its popup to hide when
    // this runs.
    const auto lowBalance = [owner] {
        if (owner) {
            owner->LowBalanceOk();
        }
    };
    controller.rematchUserLowBalancePopup
        = Message(canvas, "rematchUserLowBalancePopup", "RematchLowBalance", "Ok", lowBalance);
    controller.rematchFriendLowBalancePopup
        = Message(canvas, "rematchFriendLowBalancePopup", "RematchFriendLowBalance", "Ok", lowBalance);
    controller.youWonPanel = ResultScreen(controller, canvas, true);
    controller.youLostPanel = ResultScreen(controller, canvas, false);
}

} // namespace

// The scene loader's entry point: the scene argument is not needed, as the objects are made
// through SceneObject::Create, and the game starts without a test layout.
void GamePlayScene::Build(engine::Scene&)
{
    Build(GameController::TestMode::NONE);
}

// The order of the steps matters. The board comes first because Sagemind and the controller need
// its handle; the controller is made inactive, then receives its board, price and test mode; the
// player places come before the info panels that are built on them; the controls and popups fill
// the remaining fields. Only then is the controller activated, so a new control must be added
// before that point for the controller to find it on waking.
GameController& GamePlayScene::Build(GameController::TestMode testMode)
{
    BoardSceneBuilder::CreateCamera();
    engine::SceneObject::Create("ActionQueue").AddComponent<ActionQueue>();
    BoardView& view = BoardSceneBuilder::Build();
    // The board and the checkers are roots of the scene, where the near-square screen rule looks
    // for them; the board's root stays at the origin, so nothing moves.
    view.board->SetParent(nullptr);
    view.checkersHolder->SetParent(nullptr);
    // Receives the board's handle through its constructor, so the board must already exist.
    engine::SceneObject::Create("Sagemind").AddComponent<Sagemind>(view.GetHandle<BoardView>());

    // The controller wakes only once its references are set, as a scene editor's would.
    engine::SceneObject& root = engine::SceneObject::Create("GameController");
    root.SetActive(false);
    GameController& controller = root.AddComponent<GameController>();
    controller.board = view.GetHandle<BoardView>();
    controller.testMode = testMode;
    // When no board was selected the controller keeps its initial one. This has to stay above
    // BuildCounters, which prints the board's price.
    if (const auto selected = GameMatchHooks::SelectedBoard()) {
        controller.BackgammonBoard = *selected;
    }

    engine::SceneObject& screen = ui::Canvas::CreateIfNotFound(SCREEN_CANVAS, SCREEN_CANVAS_ORDER).Object();
    // Held in locals until the end of the build, so the raw profile pointers handed to PlayerPlace
    // stay valid while it reads them.
    const auto match = GameMatchHooks::CurrentMatch();
    const auto profile = GameMatchHooks::Profile();
    // A hook can supply the player panels; its last argument is false for the opponent and true
    // for the user. Without the hook the simple places above are built, at the same positions.
    if (GameMatchHooks::createPlayerPanel) {
        controller.OpponentInfoPanel = GameMatchHooks::createPlayerPanel(
            screen, "OpponentInfoPanel", PANEL_X, OPPONENT_PANEL_Y, false);
        controller.UserInfoPanel
            = GameMatchHooks::createPlayerPanel(screen, "UserInfoPanel", PANEL_X, USER_PANEL_Y, true);
    } else {
        // No match means no profile, and the place is then drawn with its defaults.
        controller.OpponentInfoPanel = PlayerPlace(
            screen, "OpponentInfoPanel", OPPONENT_PANEL_Y, match ? match->profile.get() : nullptr);
        controller.UserInfoPanel = PlayerPlace(screen, "UserInfoPanel", USER_PANEL_Y, profile.get());
    }
    // The chat pictures first: the opponent's panel shows one as it is made.
    controller.ChatActionNormalImage = Backgammon::LoadEmoji(EMOJI_IDS[0]);
    controller.ChatActionDisabledImage = ui::UiFactory::Sprite("Images/ui/toggle_off");
    // The panel handles are dereferenced here, so both places must have been made by now, by the
    // hook or by PlayerPlace. The flag again tells the opponent's side from the user's.
    InfoPanel::Create(*controller.OpponentInfoPanel, false, controller.GetHandle<GameController>());
    InfoPanel::Create(*controller.UserInfoPanel, true, controller.GetHandle<GameController>());
    BuildCube(controller, screen);
    BuildButtons(controller, screen);
    BuildCounters(controller, screen);
    BuildEmoji(controller, screen);

    engine::SceneObject& popups = ui::Canvas::CreateIfNotFound(POPUP_CANVAS, POPUP_CANVAS_ORDER).Object();
    // The opener goes to the screen and the question to the popups, so both canvases must exist
    // before this call.
    BuildResign(controller, popups, screen);
    BuildPopups(controller, popups);

    // From here the controller is live; references assigned after this line would come too late
    // for its start.
    root.SetActive(true);
    // The live exchange, placed in the scene beside the controller, and the record of its progress.
    engine::SceneObject::Create("GameActionsCollector").AddComponent<GameActionsCollector>();
    engine::SceneObject::Create("LocalGameMap").AddComponent<LocalGameMap>();
    // The controller belongs to its scene object, so the returned reference is good only as long
    // as the scene keeps that object.
    return controller;
}
