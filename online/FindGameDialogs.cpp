// The find-game popups' layout: a panel with the opponent's avatar, flag,
// level and name, the board's stake and time per move, the status texts and
// the buttons. Positions are in design pixels inside the panel.
#include "online/FindGameDialogs.h"

#include <string>

#include "core/Backgammon.h"
#include "core/LoadingCircle.h"
#include "match/CubePanelArt.h"
#include "online/FindGamePanel.h"
#include "online/MatchMaker.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/core/Prefab.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/popup/PopupManager.h"
#include "platform/ui/widgets/Button.h"

namespace {

using Kestrune::MatchMaker;

// Chooses the texts and buttons Build creates. Requester and Receiver both set friendRequest on
// the panel; only Receiver gets the accept and reject buttons, and only its Cancel button starts
// hidden.
enum class Kind { Random, Requester, Receiver };

// Centred in the 1080 by 1920 root: 90 + 900 + 90 = 1080 across and 460 + 1000 + 460 = 1920 down.
// Positions given to Build are relative to this panel, not to the screen.
constexpr render::Rect PANEL{ 90, 460, 900, 1000 };
// Centred across the 900 wide panel: 330 + 240 + 330.
constexpr render::Rect AVATAR{ 330, 170, 240, 240 };
constexpr int TITLE_FONT = 48;
constexpr int TEXT_FONT = 40;
constexpr int COUNT_FONT = 96;

FindGamePanel::SceneRef ObjectOf(engine::SceneObject& object)
{
    return FindGamePanel::SceneRef(&object);
}

// For texts that come from a term. Plain, below, starts empty and takes text that is known only at
// run time, such as a name, a level or a countdown number.
FindGamePanel::Text Caption(engine::SceneObject& parent, const char* name, render::Rect rect,
    const char* term, int fontSize = TEXT_FONT)
{
    return FindGamePanel::Text(&CubePanelArt::Caption(parent, name, rect, term, fontSize));
}

FindGamePanel::Text Plain(engine::SceneObject& parent, const char* name, render::Rect rect, int fontSize)
{
    return FindGamePanel::Text(&ui::UiFactory::CreateLabel(parent, name, rect, "", fontSize));
}

// The press action receives the panel through a handle, so the buttons hold no raw pointer to it.
engine::SceneObject& ButtonOf(engine::SceneObject& parent, const char* name, render::Rect rect,
    const char* term, std::string_view sprite, std::function<void(FindGamePanel&)> press,
    engine::Handle<FindGamePanel> owner)
{
    ui::Button& button = CubePanelArt::Button(parent, name, rect, term, sprite);
    // The handle is tested at the moment of the press: the popup is destroyed after hiding, and a
    // press that arrives once the panel is gone does nothing.
    button.onClick.AddListener([owner, press = std::move(press)] {
        if (owner) {
            press(*owner);
        }
    });
    return button.Object();
}

// Here root is the panel image, while popup sits on the outer object that Template fills. The
// views are children of the image, and their handles are stored in the FindGamePanel for its
// methods to switch on and off.
void Build(engine::SceneObject& root, ui::Popup& popup, Kind kind)
{
    // The component goes on the popup's own object: FindGamePanel::Wake looks for the Popup beside
    // it, and Open looks for the FindGamePanel on the instantiated root.
    auto& panel = popup.Object().AddComponent<FindGamePanel>();
    const engine::Handle<FindGamePanel> self = panel.GetHandle<FindGamePanel>();
    panel.friendRequest = kind != Kind::Random;
    panel.friendRequestReceiver = kind == Kind::Receiver;

    // This title and the next share one rectangle, so only one may be visible at a time.
    // MatchMaking, ShowData and MatchFound switch between them.
    panel.searchingOpponentText = Caption(root, "SearchingText", { 50, 50, 800, 80 },
        kind == Kind::Random ? "SearchingOpponent" : "DuelChallenge", TITLE_FONT);
    panel.opponentFoundText = Caption(root, "FoundText", { 50, 50, 800, 80 },
        kind == Kind::Receiver ? "DuelChallenge" : "OpponentFound", TITLE_FONT);

    // The "00" avatar stands in until ShowPlayer loads the opponent's.
    auto& avatar = ui::UiFactory::CreateImage(root, "Avatar", AVATAR, Backgammon::loadAvatar("00"));
    panel.opponentAvatarImage = engine::Handle<ui::Image>(&avatar);
    // Inset by 20 on each side of the avatar, which gives a 200 by 200 spinner at 350, 190.
    auto& loading = ui::UiFactory::CreateImage(root, "Loading",
        { AVATAR.x + 20, AVATAR.y + 20, AVATAR.w - 40, AVATAR.h - 40 },
        ui::UiFactory::Sprite("Images/icons/spinner"));
    loading.Object().AddComponent<LoadingCircle>();
    panel.LoadingView = ObjectOf(loading.Object());

    auto& flag = ui::UiFactory::CreateImage(root, "Flag", { 560, 350, 96, 64 }, {});
    panel.opponentFlagImage = engine::Handle<ui::Image>(&flag);
    auto& star = ui::UiFactory::CreateImage(
        root, "LevelStar", { 250, 340, 90, 90 }, ui::UiFactory::Sprite("Images/icons/star"));
    // The level is a child of the star, so hiding the star hides the level too. That is why the
    // list below needs only the flag and the star.
    panel.opponentLevelText = Plain(star.Object(), "Level", { 0, 20, 90, 50 }, 32);
    panel.opponentNameText = Plain(root, "Name", { 50, 430, 800, 70 }, TEXT_FONT);
    // MatchMaking hides these while the opponent is unknown, and MatchFound shows them again.
    panel.unshowingSceneObjects = { ObjectOf(flag.Object()), ObjectOf(star.Object()) };

    // The board being played for.
    ui::UiFactory::CreateImage(
        root, "Coin", { 250, 520, 60, 60 }, ui::UiFactory::Sprite("Images/icons/coin"));
    panel.stakeText = Plain(root, "Stake", { 320, 515, 330, 70 }, TEXT_FONT);
    // ShowBoard later sets the same term again with the board's ActionTime as its argument.
    panel.moveTimeText = Caption(root, "MoveTime", { 50, 590, 800, 60 }, "SecondsPerMove", 34);

    auto& status = panel.duelRequestStatus;
    const render::Rect statusRect{ 50, 660, 800, 70 };
    // In the random popup these handles stay empty. The panel's SetShown and SetText skip empty
    // handles, so the views shared by all kinds need no check of their own.
    if (kind != Kind::Random) {
        status.waitingForFriendResponseText
            = ObjectOf(Caption(root, "Waiting", statusRect, "WaitingForFriend")->Object());
        status.friendOfflineText = ObjectOf(Caption(root, "Offline", statusRect, "FriendOffline")->Object());
        status.prepareForExcitementText
            = ObjectOf(Caption(root, "Prepare", statusRect, "GetReady")->Object());
        status.expiredText = ObjectOf(Caption(root, "Expired", statusRect, "DuelExpired")->Object());
        status.friendRejectedText = Caption(root, "Rejected", statusRect, "FriendRejected");
        status.timerText = Plain(root, "Timer", { 650, 50, 200, 80 }, TITLE_FONT);
        // The status texts lie on the same rectangle and start hidden; the panel's views then
        // bring up the one that applies. The two label handles below have another type than these
        // object handles, so they are hidden separately.
        for (const auto& object : { status.waitingForFriendResponseText, status.friendOfflineText,
                 status.prepareForExcitementText, status.expiredText }) {
            object->SetActive(false);
        }
        status.friendRejectedText->Object().SetActive(false);
        status.timerText->Object().SetActive(false);
    }
    panel.startsInText = Plain(root, "StartsIn", { 50, 730, 800, 110 }, COUNT_FONT);
    panel.startsInText->Object().SetActive(false);

    // Centred: 300 + 300 + 300 = 900. It spans 300 to 600 and so overlaps both Accept (110 to 430)
    // and Reject (470 to 790).
    const render::Rect bottom{ 300, 860, 300, 100 };
    if (kind == Kind::Receiver) {
        status.acceptButton = ObjectOf(ButtonOf(
            root, "Accept", { 110, 860, 320, 100 }, "AcceptDuel", "Images/ui/button",
            [](FindGamePanel& owner) { owner.AcceptDuel(); }, self));
        status.rejectButton = ObjectOf(ButtonOf(
            root, "Reject", { 470, 860, 320, 100 }, "RejectDuel", "Images/ui/button_grey",
            [](FindGamePanel& owner) { owner.RejectDuel(); }, self));
    }
    panel.findGameCancelButton = ObjectOf(ButtonOf(
        root, "Cancel", bottom, "Cancel", "Images/ui/button_grey",
        [](FindGamePanel& owner) { owner.CancelFindingGame(); }, self));
    // Cancel lies over the receiver's two buttons, so it must start hidden there. DuelExpired
    // shows it again as the way to close the dialog.
    if (kind == Kind::Receiver) {
        panel.findGameCancelButton->SetActive(false);
    }
}

// The lambda runs for each instantiation, and kind is captured by value because this call has long
// returned by then.
ui::Prefab Template(const char* name, Kind kind)
{
    return ui::Prefab(name, [kind](engine::SceneObject& root) {
        ui::RectTransform::Of(root).SetTopLeftRect(0, 0, 1080, 1920);
        ui::UiFactory::CreateImage(
            root, "Shade", { 0, 0, 1080, 1920 }, ui::UiFactory::Sprite("Images/ui/overlay"));
        ui::Image& panel = ui::UiFactory::CreateImage(
            root, "Panel", PANEL, ui::UiFactory::Sprite("Images/ui/panel"), ui::ImageType::Sliced);
        ui::Popup& popup = root.AddComponent<ui::Popup>();
        // The back button cannot close the dialog, so leaving goes through its own buttons or the
        // match-maker, which also settle the session.
        popup.SetBackButtonBlocked(true);
        // A fresh dialog each time: no view of an earlier search lingers.
        popup.SetDestroyAfterHide(true);
        Build(panel.Object(), popup, kind);
    });
}

// A name that is neither duel popup falls through to the random search, so a new popup name needs
// its own branch here.
ui::Prefab TemplateOf(std::string_view popupName)
{
    if (popupName == MatchMaker::DUEL_REQUESTER_POPUP) {
        return Template(MatchMaker::DUEL_REQUESTER_POPUP, Kind::Requester);
    }
    if (popupName == MatchMaker::DUEL_RECEIVER_POPUP) {
        return Template(MatchMaker::DUEL_RECEIVER_POPUP, Kind::Receiver);
    }
    return Template(MatchMaker::RANDOM_POPUP, Kind::Random);
}

} // namespace

void FindGameDialogs::RegisterTemplates()
{
    if (!ui::UiSystem::HasInstance()) {
        return;
    }
    auto& popups = ui::UiSystem::Instance().GetPopups();
    for (const char* name :
        { MatchMaker::RANDOM_POPUP, MatchMaker::DUEL_REQUESTER_POPUP, MatchMaker::DUEL_RECEIVER_POPUP }) {
        popups.RegisterTemplate(TemplateOf(name));
    }
}

// Builds a new instance from the template on each call rather than fetching a registered one, so
// two calls give two dialogs.
engine::Handle<FindGamePanel> FindGameDialogs::Open(const char* popupName, const char* objectName)
{
    if (!ui::UiSystem::HasInstance()) {
        return {};
    }
    // The canvas must outlive a scene change: MatchFound loads the gameplay scene while this
    // dialog is still counting down.
    ui::Canvas& canvas
        = Backgammon::CreateCanvasIfNotFound(MatchMaker::FIND_GAME_CANVAS, ui::Persistence::KeepAcrossScenes);
    engine::SceneObject& made = TemplateOf(popupName).Instantiate(&canvas.Object());
    made.SetName(objectName);
    auto* panel = made.GetComponent<FindGamePanel>();
    return panel ? panel->GetHandle<FindGamePanel>() : engine::Handle<FindGamePanel>();
}
