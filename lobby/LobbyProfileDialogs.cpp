// Building the player's statistics panel and the profile editor.
#include "account/UserInfoLoader.h"
#include "lobby/LobbyDialogs.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/ProfileEditorPanel.h"
#include "lobby/ProfileStatsPanel.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/popup/Popup.h"

namespace {

using Rect = render::Rect;
using ui::UiFactory;

// Builds the profile editor and the statistics dialog on the popup layer, the editor first so that
// the statistics' edit button can be bound to it. The widgets made here are stored as handles in
// the fields of the two panel components, which work on them from then on. The name, level, flag
// and picture are also added to the lists of the screen's UserInfoLoader, so the loader must
// already be on the screen when BuildProfile runs; without one, those four widgets are not
// registered.
constexpr const char* ROW1_AVATARS[] = { "avatar_00", "avatar_01", "avatar_02", "avatar_03", "avatar_04" };
constexpr const char* ROW2_AVATARS[] = { "avatar_05", "avatar_06", "avatar_07", "avatar_08", "avatar_09" };
constexpr float STAT_ROW = 84.0f;

// The caption runs from x 60 to 620, where the value begins, right-aligned to end at 840. The term
// serves as both the caption's object name and its text; the value's object adds "Value", so the
// two names differ within the panel. The value shows "0" until something is written through the
// returned handle.
engine::Handle<ui::Label> StatRow(engine::SceneObject& panel, const char* term, float y)
{
    ui::Label& caption = LobbyWidgets::Caption(panel, term, { 60, y, 560, STAT_ROW }, term, 40);
    caption.SetAlignment(ui::HorizontalAlign::Left, ui::VerticalAlign::Middle);
    ui::Label& value = UiFactory::CreateLabel(panel, std::string(term) + "Value", { 620, y, 220, STAT_ROW }, "0", 42, ui::HorizontalAlign::Right);
    value.Settings().bold = true;
    value.SetColor(render::Color::Rgb(255, 210, 74));
    return value.GetHandle<ui::Label>();
}

engine::Handle<ui::Popup> BuildEditor(const LobbyScene::Parts& parts)
{
    ui::Popup& popup = LobbyWidgets::Dialog(parts.popups, "ProfileEditorPanel", { 60, 360, 960, 1200 }, "EditProfile");
    LobbyWidgets::CloseButton(popup, 960);
    engine::SceneObject& panel = popup.Object();
    // Its references first: the editor fills its rows when it wakes.
    panel.SetActive(false);
    ProfileEditorPanel& editor = panel.AddComponent<ProfileEditorPanel>();
    // Each row takes five ids, the number of cells the row width below is worked out for; a longer
    // list needs that width changed too.
    editor.row1AvatarIds.assign(std::begin(ROW1_AVATARS), std::end(ROW1_AVATARS));
    editor.row2AvatarIds.assign(std::begin(ROW2_AVATARS), std::end(ROW2_AVATARS));
    // Five cells have four gaps between them, none at the ends. Halving what is left of the
    // dialog's 960 then gives equal margins left and right.
    const float rowWidth = 5 * ProfileEditorPanel::CELL_SIDE + 4 * ProfileEditorPanel::CELL_GAP;
    const float rowX = (960 - rowWidth) / 2;
    editor.avatar = UiFactory::CreateImage(panel, "Preview", { 380, 140, 200, 200 }, UiFactory::Sprite("Images/avatar/avatar_00")).GetHandle<ui::Image>();
    editor.avatarsRow1 = UiFactory::CreateObject(panel, "AvatarsRow1", { rowX, 380, rowWidth, ProfileEditorPanel::CELL_SIDE }).GetHandle();
    editor.avatarsRow2 = UiFactory::CreateObject(panel, "AvatarsRow2", { rowX, 560, rowWidth, ProfileEditorPanel::CELL_SIDE }).GetHandle();
    // Only a recipe for one cell: an image and a button, without picture or tap action, which
    // depend on the avatar the cell is to show.
    editor.avatarCell = ui::Prefab("avatarCell", [](engine::SceneObject& cell) {
        cell.AddComponent<ui::Image>();
        cell.AddComponent<ui::Button>();
    });
    ui::Label& nameCaption = LobbyWidgets::Caption(panel, "NameCaption", { 60, 750, 840, 60 }, "DisplayName", 40);
    nameCaption.SetAlignment(ui::HorizontalAlign::Left, ui::VerticalAlign::Middle);
    ui::InputField& name = UiFactory::CreateInputField(panel, "NameInput", { 60, 820, 840, 110 }, "");
    editor.nameInputField = name.GetHandle<ui::InputField>();
    ui::Button& save = LobbyWidgets::Button(panel, "SaveButton", { 290, 990, 380, 130 }, "Save");
    LobbyWidgets::Bind<ProfileEditorPanel>(save, editor.GetHandle<ProfileEditorPanel>(), &ProfileEditorPanel::save);
    editor.saveButton = save.GetHandle<ui::Button>();
    // The social picture has no service on this build: the button only shows its state.
    ui::Button& social = LobbyWidgets::IconButton(panel, "SocialPictureButton", { 620, 230, 100, 100 }, "share");
    editor.saveFBButton = social.GetHandle<ui::Button>();
    // Must stay after the last handle is set: waking earlier would let the editor run with its
    // rows, name field or buttons still unset.
    panel.SetActive(true);
    return popup.GetHandle<ui::Popup>();
}

} // namespace

// Builds both dialogs and links them: opener shows the statistics, and their edit button calls the
// editor's OpenDialog. Nothing is returned, because the bindings made here are the way in.
void LobbyDialogs::BuildProfile(const LobbyScene::Parts& parts, engine::SceneObject& opener)
{
    const engine::Handle<ui::Popup> editor = BuildEditor(parts);
    ui::Popup& popup = LobbyWidgets::Dialog(parts.popups, "ProfileStatsPanel", { 60, 240, 960, 1440 }, "Profile");
    LobbyWidgets::CloseButton(popup, 960);
    engine::SceneObject& panel = popup.Object();
    ProfileStatsPanel& stats = panel.AddComponent<ProfileStatsPanel>();
    ui::Image& picture = UiFactory::CreateImage(panel, "ProfileImage", { 60, 140, 180, 180 }, UiFactory::Sprite("Images/avatar/avatar_00"));
    stats.profileImage = picture.GetHandle<ui::Image>();
    ui::Label& name = UiFactory::CreateLabel(panel, "PlayerName", { 270, 150, 560, 80 }, "", 52, ui::HorizontalAlign::Left);
    // The name is text chosen by a player, so its label is put in plain mode.
    name.SetMode(ui::TextMode::Plain);
    name.Settings().bold = true;
    stats.playerName = name.GetHandle<ui::Label>();
    ui::Label& level = UiFactory::CreateLabel(panel, "PlayerLevel", { 270, 230, 200, 70 }, "", 40, ui::HorizontalAlign::Left);
    stats.playerLevel = level.GetHandle<ui::Label>();
    // Starts without a sprite, since the flag depends on the account's country.
    ui::Image& flag = UiFactory::CreateImage(panel, "Flag", { 480, 235, 80, 60 }, {});
    stats.profileCountryCode = flag.GetHandle<ui::Image>();
    // As the player's own panel, the name, level, flag and picture follow the account like the header's.
    if (auto* info = parts.screen.GetComponent<UserInfoLoader>()) {
        // The loader and the statistics component now hold handles to the same four widgets, so a
        // change made through either shows in this panel.
        info->userNameTexts.push_back(stats.playerName);
        info->userLevelTexts.push_back(stats.playerLevel);
        info->userFlagImages.push_back(stats.profileCountryCode);
        info->userAvatarImages.push_back(stats.profileImage);
    }

    // Pairs each term with the address of the field that receives its value label, so the loop can
    // fill the fields directly. The order here is the order on screen, top to bottom.
    const std::pair<const char*, engine::Handle<ui::Label>*> rows[] = { { "PlayerSince", &stats.playerSince },
        { "GamesPlayed", &stats.gamesPlayed }, { "Wins", &stats.wins }, { "Losses", &stats.loses },
        { "WinRatio", &stats.winRatio }, { "HighestBet", &stats.highestBet }, { "BiggestWin", &stats.biggestWin },
        { "HighestDouble", &stats.highestDouble }, { "DoublesOffered", &stats.doublesOffered } };
    // Nine rows of 84 start at 350: the last one is at 350 + 8 * 84 = 1022 and ends at 1106, just
    // above the cups at 1130. A tenth would end at 1190 and run into them.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        *rows[i].second = StatRow(panel, rows[i].first, 350.0f + static_cast<float>(i) * STAT_ROW);
    }
    engine::Handle<ui::Image>* cups[] = { &stats.cupImages.c1, &stats.cupImages.c2, &stats.cupImages.c3, &stats.cupImages.c4 };
    // The cups stand at x 180, 340, 500 and 660, the last ending at 780, which leaves 180 on both
    // sides of the 960-wide dialog. Their object names count from 1.
    for (std::size_t i = 0; i < std::size(cups); ++i) {
        ui::Image& cup = UiFactory::CreateImage(panel, "Cup" + std::to_string(i + 1), { 180.0f + static_cast<float>(i) * 160.0f, 1130, 120, 120 }, UiFactory::Sprite("Images/lobby/cup"));
        // One value on all three colour channels dims the cup without shifting its hue; alpha
        // stays 1, so an unlit cup is still drawn.
        cup.SetColor({ ProfileStatsPanel::CUP_OFF, ProfileStatsPanel::CUP_OFF, ProfileStatsPanel::CUP_OFF, 1.0f });
        *cups[i] = cup.GetHandle<ui::Image>();
    }
    ui::Button& edit = LobbyWidgets::Button(panel, "EditProfileButton", { 290, 1280, 380, 120 }, "EditProfile", LobbyWidgets::BUTTON_BLUE);
    // Despite the field's name, this is the whole button object, not its label.
    stats.editProfileText = edit.Object().GetHandle();
    // The handle is tested before it is followed. If the popup or its editor component is gone,
    // the button stays in place but gets no action here.
    if (auto* editorPanel = editor ? editor->GetComponent<ProfileEditorPanel>() : nullptr) {
        LobbyWidgets::Bind<ProfileEditorPanel>(edit, editorPanel->GetHandle<ProfileEditorPanel>(), &ProfileEditorPanel::OpenDialog);
    }
    // An opener without a Button gets no binding, and then no tap set up here shows the
    // statistics.
    if (auto* button = opener.GetComponent<ui::Button>()) {
        LobbyWidgets::Bind<ui::Popup>(*button, popup.GetHandle<ui::Popup>(), &ui::Popup::Show);
    }
}
