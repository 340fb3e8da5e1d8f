// Building and binding a player panel.
#include "account/PlayerInfoPanel.h"

#include "account/UserInfoLoader.h"
#include "core/Backgammon.h"
#include "match/PeerIds.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/core/Mask.h"

namespace {

// Places inside the panel, in design pixels from its top-left corner.
constexpr render::Rect AVATAR{ 20, 20, 140, 140 };
// Overlaps the lower right of the avatar, which ends at 160 in both directions, and stays inside
// the panel's height: 98 + 72 = 170 of 180.
constexpr render::Rect LEVEL_STAR{ 104, 98, 72, 72 };
// Ends at 196 + 660 = 856, which leaves 16 pixels before the dice at 872.
constexpr render::Rect NAME_BOX{ 196, 16, 660, 70 };
constexpr render::Rect FLAG{ 196, 102, 72, 54 };
constexpr render::Rect COIN_ICON{ 290, 102, 54, 54 };
constexpr render::Rect COINS{ 354, 96, 400, 66 };
constexpr render::Rect DICE{ 872, 40, 100, 100 };
constexpr int NAME_FONT_SIZE = 46;
constexpr int LEVEL_FONT_SIZE = 30;
constexpr int COINS_FONT_SIZE = 42;
constexpr render::Color NAME_COLOR = render::Color::Rgb(255, 255, 255);
constexpr render::Color LEVEL_COLOR = render::Color::Rgb(74, 46, 6);
constexpr render::Color COINS_COLOR = render::Color::Rgb(255, 210, 74);

// Keeps the art's proportions inside rect, and takes the image out of pointer hits so that a
// decoration does not catch a press.
ui::Image& Picture(engine::SceneObject& parent, const char* name, render::Rect rect, render::Sprite sprite)
{
    ui::Image& image = ui::UiFactory::CreateImage(parent, name, rect, std::move(sprite));
    image.SetPreserveAspect(true);
    image.SetRaycastTarget(false);
    return image;
}

} // namespace

// Builds the background first and hangs everything else under it, so the rectangles above count
// from the panel's corner and moving topLeft moves the whole panel. Texts start empty; the
// returned handles have to go through Bind before a loader can fill them.
PlayerInfoPanel::Parts PlayerInfoPanel::Create(
    engine::SceneObject& parent, std::string name, render::Vec2 topLeft, Side side)
{
    ui::Image& background
        = ui::UiFactory::CreateImage(parent, std::move(name), { topLeft.x, topLeft.y, WIDTH, HEIGHT },
            ui::UiFactory::Sprite("Images/ui/panel"), ui::ImageType::Sliced);
    engine::SceneObject& panel = background.Object();

    Parts parts;
    parts.side = side;
    parts.root = panel.GetHandle();
    parts.avatar = Picture(panel, "Avatar", AVATAR, Backgammon::loadAvatar(Backgammon::DEFAULT_AVATAR))
                       .GetHandle<ui::Image>();
    // No handle is kept for the star, as only the number on it changes.
    Picture(panel, "LevelStar", LEVEL_STAR, ui::UiFactory::Sprite("Images/icons/star"));
    // Shares the star's rectangle so that the number lies over the star.
    ui::Label& level = ui::UiFactory::CreateLabel(panel, "Level", LEVEL_STAR, "", LEVEL_FONT_SIZE);
    level.Settings().bold = true;
    level.SetColor(LEVEL_COLOR);
    parts.level = level.GetHandle<ui::Label>();

    // A long name is cut at the panel's edge rather than running over the dice.
    engine::SceneObject& nameBox = ui::UiFactory::CreateObject(panel, "NameBox", NAME_BOX);
    // The mask sits on the parent and crops the label inside it, so the label's own rectangle
    // starts at 0, 0 of the box.
    nameBox.AddComponent<ui::Mask>();
    ui::Label& playerName = ui::UiFactory::CreateLabel(
        nameBox, "Name", { 0, 0, NAME_BOX.w, NAME_BOX.h }, "", NAME_FONT_SIZE, ui::HorizontalAlign::Left);
    playerName.SetMode(ui::TextMode::Plain);
    // Without wrapping a long name stays on one line and runs into the mask, instead of breaking
    // into a second line.
    playerName.Settings().wrap = false;
    playerName.Settings().bold = true;
    playerName.SetColor(NAME_COLOR);
    parts.name = playerName.GetHandle<ui::Label>();

    ui::Image& flag = Picture(panel, "Flag", FLAG, {});
    // There is no sprite yet, so the image stays disabled until a flag is put in.
    flag.SetEnabled(false);
    parts.flag = flag.GetHandle<ui::Image>();
    Picture(panel, "CoinIcon", COIN_ICON, ui::UiFactory::Sprite("Images/icons/coin"));
    ui::Label& coins
        = ui::UiFactory::CreateLabel(panel, "Coins", COINS, "", COINS_FONT_SIZE, ui::HorizontalAlign::Left);
    coins.Settings().bold = true;
    coins.SetColor(COINS_COLOR);
    parts.coins = coins.GetHandle<ui::Label>();

    const render::Sprite dice = Backgammon::LoadDiceIcon(PeerIds::DEFAULT_DICE);
    ui::Image& diceImage = Picture(panel, "Dice", DICE, dice);
    // Shown only if the icon was loaded. dice is const, so the call above copied it and this test
    // still sees the sprite.
    diceImage.SetEnabled(static_cast<bool>(dice));
    parts.dice = diceImage.GetHandle<ui::Image>();
    return parts;
}

// Appends one handle to each of the six lists of the panel's side. Nothing checks for duplicates,
// so bind a panel once per loader; a second call would list its pieces twice. The root is not
// bound.
void PlayerInfoPanel::Bind(UserInfoLoader& loader, const Parts& parts)
{
    const bool user = parts.side == Side::User;
    (user ? loader.userAvatarImages : loader.opponentAvatarImages).push_back(parts.avatar);
    (user ? loader.userFlagImages : loader.opponentFlagImages).push_back(parts.flag);
    (user ? loader.userDefaultDiceImages : loader.opponentDefaultDiceImages).push_back(parts.dice);
    (user ? loader.userNameTexts : loader.opponentNameTexts).push_back(parts.name);
    (user ? loader.userLevelTexts : loader.opponentLevelTexts).push_back(parts.level);
    (user ? loader.userCoinTexts : loader.opponentCoinBalanceTexts).push_back(parts.coins);
}
