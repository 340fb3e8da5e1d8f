// Laying out the lobby screen and wiring it to its controller.
#include "lobby/LobbyScene.h"

#include "account/PlayerInfoPanel.h"
#include "account/UserInfoLoader.h"
#include "lobby/BackgammonItem.h"
#include "lobby/BackgammonScrollScript.h"
#include "lobby/LobbyBackgammonsLoader.h"
#include "lobby/LobbyDialogs.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/MainScene.h"
#include "lobby/RightToLeftLayout.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/core/CanvasGroup.h"
#include "platform/ui/core/Mask.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/widgets/ScrollView.h"

namespace {

// Lays out the lobby on two canvases, one for the screen and one for the popups, around a root
// object that carries the controller, the scroll script and the board loader. The helpers create
// widgets and store their handles in those components, while pages and cards are handed over only
// as prefabs. Order matters: the lights come before the pages so that they lie behind the cards,
// the header comes before the dialogs that need its buttons and its UserInfoLoader, and the root
// is activated after all references are set.
constexpr int SCREEN_CANVAS_ORDER = 10;
// Higher than the screen's order, so that open dialogs cover the lobby.
constexpr int POPUP_CANVAS_ORDER = 20;
constexpr float TOOLBAR_Y = 240.0f;
constexpr float TOOL_SIDE = 110.0f;
constexpr float LIGHT_MARGIN = 14.0f;
// Also sets the icon's size and where the text starts inside a badge.
constexpr float BADGE_HEIGHT = 64.0f;

using Rect = render::Rect;
using ui::UiFactory;

// A badge on the card: a dark rounded box with an icon and a text.
engine::SceneObject& Badge(engine::SceneObject& card, const std::string& name, Rect rect, std::string_view icon,
    engine::Handle<ui::Label>& text, const std::string& term)
{
    ui::Image& box = UiFactory::CreateImage(card, name, rect, UiFactory::Sprite("Images/lobby/badge"), ui::ImageType::Sliced);
    // Groups the box with its icon and text, so the badge can be faded as one.
    box.Object().AddComponent<ui::CanvasGroup>();
    // The icon is a square of 64 - 16 = 48, which leaves 8 above and below it.
    UiFactory::CreateImage(box.Object(), "Icon", { 10, 8, BADGE_HEIGHT - 16, BADGE_HEIGHT - 16 },
        UiFactory::Sprite("Images/icons/" + std::string(icon)));
    // The text starts one badge height in, past the icon, and stops 10 short of the right edge: a
    // 420-wide badge leaves it 420 - 64 - 10 = 346.
    ui::Label& label = LobbyWidgets::Caption(box.Object(), "Text", { BADGE_HEIGHT, 0, rect.w - BADGE_HEIGHT - 10, rect.h }, term, 34);
    label.SetAlignment(ui::HorizontalAlign::Left, ui::VerticalAlign::Middle);
    text = label.GetHandle<ui::Label>();
    return box.Object();
}

// One board's card: its picture, name, price, the three panels and the info button.
void BuildCard(engine::SceneObject& root)
{
    // The card wakes once its references are set.
    root.SetActive(false);
    // This is the top slot of a page. Measured on the screen it is the place of the first light,
    // which adds PAGES_Y because it is not inside the page area.
    ui::RectTransform::Of(root).SetTopLeftRect(LobbyScene::CARD_X, LobbyScene::CARD_GAP, LobbyScene::CARD_WIDTH, LobbyScene::CARD_HEIGHT);
    ui::Image& frame = root.AddComponent<ui::Image>();
    frame.SetSprite(UiFactory::Sprite("Images/lobby/card"));
    frame.SetType(ui::ImageType::Sliced);
    BackgammonItem& item = root.AddComponent<BackgammonItem>();
    // The whole card is a button, so a tap anywhere on it that no child takes counts as choosing
    // the board.
    LobbyWidgets::Bind<BackgammonItem>(root.AddComponent<ui::Button>(), item.GetHandle<BackgammonItem>(), &BackgammonItem::Clicked);

    ui::Image& picture = UiFactory::CreateImage(root, "BoardImage", { 24, 20, 200, 200 }, UiFactory::Sprite("Images/lobby/board_icon"));
    // Lets a tap on the picture reach the card's button beneath it.
    picture.SetRaycastTarget(false);
    item.BoardImage = picture.GetHandle<ui::Image>();
    ui::Label& title = UiFactory::CreateLabel(root, "Title", { 250, 24, 560, 76 }, "", 56, ui::HorizontalAlign::Left);
    title.Settings().bold = true;
    title.SetColor(render::Color::Rgb(255, 236, 190));
    item.title = title.GetHandle<ui::Label>();
    ui::Label& price = LobbyWidgets::Caption(root, "Price", { 250, 96, 560, 56 }, "Price", 40);
    price.SetAlignment(ui::HorizontalAlign::Left, ui::VerticalAlign::Middle);
    price.SetColor(render::Color::Rgb(255, 210, 74));
    item.price = price.GetHandle<ui::Label>();

    // The three badges share one rectangle, so two of them shown together would cover each other.
    const Rect panel{ 250, 158, 420, BADGE_HEIGHT };
    item.LockPanel = Badge(root, "LockPanel", panel, "lock", item.LevelText, "LevelNumber").GetHandle();
    // Badge needs somewhere to put its label handle, but the item keeps none for this text; the
    // handle is dropped when the card is built.
    engine::Handle<ui::Label> gemText;
    item.GemPanel = Badge(root, "GemPanel", panel, "gem", gemText, "UnlockWithGems").GetHandle();
    item.SpeedPanel = Badge(root, "SpeedPanel", panel, "star", item.SpeedText, "BoardTime").GetHandle();

    // A button of its own on top of the card: its tap goes to InfoClicked instead of choosing the
    // board. It ends 20 short of the card's right edge.
    ui::Button& info = LobbyWidgets::IconButton(root, "InfoButton", { LobbyScene::CARD_WIDTH - 120, 70, 100, 100 }, "info");
    LobbyWidgets::Bind<BackgammonItem>(info, item.GetHandle<BackgammonItem>(), &BackgammonItem::InfoClicked);
    root.SetActive(true);
}

// Hands the scroll script the recipes for a page and a card. Nothing is created at this point; the
// functions run when a page or card is made from its prefab.
void BuildPageTemplates(BackgammonScrollScript& scroll)
{
    scroll.content = ui::Prefab("page", [](engine::SceneObject& page) {
        ui::RectTransform::Of(page).SetTopLeftRect(0, 0, LobbyScene::WIDTH, LobbyScene::PAGES_HEIGHT);
        // Pages keep their order on the strip whatever the language; their cards are mirrored.
        page.AddComponent<KeepLeftToRight>();
    });
    scroll.scrollItem = ui::Prefab("card", BuildCard);
}

// Sets up three layers: a fixed viewport, a strip inside it that the scroll view moves sideways,
// and the pages that go on the strip. The scroll script receives the view, the strip and the page
// width.
void BuildPages(const LobbyScene::Parts& parts, BackgammonScrollScript& scroll)
{
    engine::SceneObject& viewport = UiFactory::CreateObject(parts.screen, "BoardPages", { 0, LobbyScene::PAGES_Y, LobbyScene::WIDTH, LobbyScene::PAGES_HEIGHT });
    // Clips the strip to the viewport, so pages beside the visible one stay hidden.
    viewport.AddComponent<ui::Mask>();
    engine::SceneObject& strip = UiFactory::CreateObject(viewport, "Content", { 0, 0, LobbyScene::WIDTH, LobbyScene::PAGES_HEIGHT });
    strip.AddComponent<KeepLeftToRight>();
    ui::ScrollView& view = viewport.AddComponent<ui::ScrollView>();
    view.vertical = false;
    view.horizontal = true;
    view.SetViewport(&ui::RectTransform::Of(viewport));
    view.SetContent(&ui::RectTransform::Of(strip));
    scroll.scrollView = view.GetHandle<ui::ScrollView>();
    scroll.scrollcontent = strip.GetHandle();
    // The same width as the viewport, so one page fills it exactly.
    scroll.pageWidth = LobbyScene::WIDTH;
    BuildPageTemplates(scroll);
}

// The five lights glow around the card slots of the visible page, behind the cards.
void BuildLights(const LobbyScene::Parts& parts)
{
    // The controller's image array sets the number of lights, and the object names count from 1.
    for (std::size_t k = 0; k < parts.lobby.lobbyImages.size(); ++k) {
        // Each slot lies one card height and one gap below the one before. For k = 2 that is
        // PAGES_Y plus three gaps and two card heights. It has to match the spacing of the cards,
        // or the glow sits off them.
        const float y = LobbyScene::PAGES_Y + LobbyScene::CARD_GAP + static_cast<float>(k) * (LobbyScene::CARD_HEIGHT + LobbyScene::CARD_GAP);
        // The margin of 14 on each side makes the light 28 wider and higher than its card, so a
        // rim shows around it.
        ui::Image& light = UiFactory::CreateImage(parts.screen, "Light" + std::to_string(k + 1),
            { LobbyScene::CARD_X - LIGHT_MARGIN, y - LIGHT_MARGIN, LobbyScene::CARD_WIDTH + 2 * LIGHT_MARGIN, LobbyScene::CARD_HEIGHT + 2 * LIGHT_MARGIN },
            UiFactory::Sprite("Images/lobby/light"), ui::ImageType::Sliced);
        // White with alpha 0: the light is there from the start but unseen until its alpha is
        // raised.
        light.SetColor({ 1, 1, 1, 0 });
        light.SetRaycastTarget(false);
        parts.lobby.lobbyImages[k] = light.GetHandle<ui::Image>();
    }
}

// The player's panel, gems, and the buttons to the profile, settings and support.
engine::SceneObject& BuildHeader(const LobbyScene::Parts& parts)
{
    // Sits on the screen object because BuildProfile looks for it there to add its own labels and
    // images.
    UserInfoLoader& info = parts.screen.AddComponent<UserInfoLoader>();
    info.balanceAnimateDuration = 0.5;
    const PlayerInfoPanel::Parts panel = PlayerInfoPanel::Create(parts.screen, "UserPanel", { 40, 40 }, PlayerInfoPanel::Side::User);
    PlayerInfoPanel::Bind(info, panel);

    ui::Image& gems = UiFactory::CreateImage(parts.screen, "Gems", { 40, TOOLBAR_Y + 10, 260, 90 }, UiFactory::Sprite("Images/lobby/badge"), ui::ImageType::Sliced);
    UiFactory::CreateImage(gems.Object(), "Icon", { 12, 12, 66, 66 }, UiFactory::Sprite("Images/icons/gem"));
    ui::Label& gemCount = UiFactory::CreateLabel(gems.Object(), "Count", { 90, 0, 160, 90 }, "0", 44, ui::HorizontalAlign::Left);
    gemCount.Settings().bold = true;
    info.userGemTexts.push_back(gemCount.GetHandle<ui::Label>());

    // The three buttons are placed back from the right margin: with a side of 110 they start at
    // 670, 800 and 930, with gaps of 20, and the last ends at 1040.
    ui::Button& profile = LobbyWidgets::IconButton(parts.screen, "ProfileButton", { 1080 - 40 - 3 * TOOL_SIDE - 40, TOOLBAR_Y, TOOL_SIDE, TOOL_SIDE }, "profile");
    // This button and the support one get no action here. Build finds them later by these names,
    // so a rename must be made in both places.
    LobbyWidgets::IconButton(parts.screen, "SettingsButton", { 1080 - 40 - 2 * TOOL_SIDE - 20, TOOLBAR_Y, TOOL_SIDE, TOOL_SIDE }, "gear");
    LobbyWidgets::IconButton(parts.screen, "SupportButton", { 1080 - 40 - TOOL_SIDE, TOOLBAR_Y, TOOL_SIDE, TOOL_SIDE }, "chat");
    LobbyWidgets::Caption(parts.screen, "ChooseTable", { 40, TOOLBAR_Y + 120, 1000, 60 }, "ChooseTable", 44)
        .SetColor(render::Color::Rgb(220, 226, 240));
    // The profile button is returned as an object because BuildProfile binds the tap itself,
    // without a lookup by name.
    return profile.Object();
}

void BuildPageButton(const LobbyScene::Parts& parts, LobbyBackgammonsLoader& loader)
{
    // 1080 / 2 - 60 = 480, which centres the 120-wide button.
    ui::Button& next = UiFactory::CreateButton(parts.screen, "NextPageButton", { 1080 / 2 - 60, 1760, 120, 120 }, "", "Images/lobby/arrow");
    // Its direction is its own (flipped as the pages go back and forth), whatever the language.
    next.Object().AddComponent<KeepLeftToRight>();
    loader.nextButton = next.GetHandle<ui::Button>();
    LobbyWidgets::Bind<LobbyBackgammonsLoader>(next, loader.GetHandle<LobbyBackgammonsLoader>(), &LobbyBackgammonsLoader::NextPage);
}

// Opens the popup on a tap of the named screen button.
void Opens(engine::SceneObject& screen, const char* buttonName, const engine::Handle<ui::Popup>& popup)
{
    // A name that is not found leaves the popup without this way in and raises no error. An object
    // that is found must carry a Button, since the result is dereferenced unchecked.
    if (engine::SceneObject* object = screen.FindChild(buttonName)) {
        LobbyWidgets::Bind<ui::Popup>(*object->GetComponent<ui::Button>(), popup, &ui::Popup::Show);
    }
}

} // namespace

// For callers that pass a scene. The argument is not used, as the canvases are found or created by
// name, and the returned controller is dropped.
void LobbyScene::Build(engine::Scene&)
{
    Build();
}

// Builds the whole lobby and returns its controller, already active. The steps lean on one
// another, so moving one means checking which handles, names or components the later ones expect.
MainScene& LobbyScene::Build()
{
    engine::SceneObject& screen = ui::Canvas::CreateIfNotFound(SCREEN_CANVAS, SCREEN_CANVAS_ORDER).Object();
    // Created before the other widgets so that they are drawn over it, and it takes no taps.
    UiFactory::CreateImage(screen, "Background", { 0, 0, WIDTH, HEIGHT }, UiFactory::Sprite("Images/lobby/background"))
        .SetRaycastTarget(false);
    engine::SceneObject& popups = ui::Canvas::CreateIfNotFound(POPUP_CANVAS, POPUP_CANVAS_ORDER).Object();

    // The controller wakes only once its references are set, as a scene editor's would.
    engine::SceneObject& root = engine::SceneObject::Create("MainScene");
    root.SetActive(false);
    MainScene& lobby = root.AddComponent<MainScene>();
    BackgammonScrollScript& scroll = root.AddComponent<BackgammonScrollScript>();
    LobbyBackgammonsLoader& loader = root.AddComponent<LobbyBackgammonsLoader>();
    scroll.mainScene = lobby.GetHandle<MainScene>();
    lobby.lightTurningOnAudio = LIGHT_SOUND;

    // Carries references, so the builders fill the fields of this one controller even though they
    // take the parts as const.
    const Parts parts{ lobby, screen, popups };
    BuildLights(parts);
    BuildPages(parts, scroll);
    engine::SceneObject& profileButton = BuildHeader(parts);
    BuildPageButton(parts, loader);
    Opens(screen, "SettingsButton", LobbyDialogs::BuildSettings(parts));
    LobbyDialogs::BuildProfile(parts, profileButton);
    // Built before the rating dialog, which is given this popup, and kept for the support button
    // as well.
    const engine::Handle<ui::Popup> support = LobbyDialogs::BuildSupport(parts);
    Opens(screen, "SupportButton", support);
    LobbyDialogs::BuildRating(parts, support);
    // The scroll script keeps the unlock popup, since the cards that need it are made from its
    // prefab.
    scroll.unlockBoardPanel = LobbyDialogs::BuildBoardPopups(parts);
    LobbyDialogs::BuildMessages(parts);

    root.SetActive(true);
    // Both canvases follow the language's direction, the cards made at start included.
    screen.AddComponent<RightToLeftLayout>();
    popups.AddComponent<RightToLeftLayout>();
    return lobby;
}
