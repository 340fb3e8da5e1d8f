// The gameplay screen's two player panels, built and filled by a loader, drawn
// at 540 x 960 and at 1080 x 1920: texts in their places, the picture's colours
// at known points, a long name cut at its box, and a screenshot of each size
// under the build folder.
#include "account/PlayerInfoPanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "account/UserInfoLoader.h"
#include "core/Backgammon.h"
#include "core/LevelUpManager.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "tests/match/MatchTestScene.h"

namespace {

using match::test::MatchTestScene;

// Builds a match screen with both player panels, lets a loader fill them from two profiles and
// inspects what a headless renderer drew. Texts are found through the renderer's list of drawings,
// colours by sampling pixels at known points. Positions are in the 1080 x 1920 design space at
// either output size, so one set of coordinates serves both runs. The screen borrows static hooks
// and the shared level state, which its destructor puts back.
const std::filesystem::path SHOTS = BG_SCREENSHOT_DIR;
constexpr render::Vec2 OPPONENT_AT{ 40, 40 };
constexpr render::Vec2 USER_AT{ 40, 1700 };
constexpr render::Color BACKGROUND = render::Color::Rgb(20, 24, 38);

// Pixels are packed with red in the top byte, then green, blue and alpha, so the shifts are 24, 16
// and 8.
int Channel(std::uint32_t rgba, int shift)
{
    return static_cast<int>((rgba >> shift) & 0xFF);
}
int Red(std::uint32_t rgba)
{
    return Channel(rgba, 24);
}
int Green(std::uint32_t rgba)
{
    return Channel(rgba, 16);
}
int Blue(std::uint32_t rgba)
{
    return Channel(rgba, 8);
}

render::Rect PanelRect(render::Vec2 at)
{
    return { at.x, at.y, PlayerInfoPanel::WIDTH, PlayerInfoPanel::HEIGHT };
}

class PlayerPanelsScreen {
public:
    PlayerPanelsScreen(int width, int height)
        : renderer(width, height)
    {
        scene.ui.SetRenderer(&renderer);
        scene.ui.SetClearColor(BACKGROUND);
        scene.profile->Name = "Ana";
        scene.profile->CountryCode = "TR";
        scene.profile->AvatarId = "avatar_03";
        scene.profile->CoinBalance = 12'500;
        scene.profile->XP = 5000;
        // Comes after the XP is set, since the level is worked out from it; 5000 XP is what puts
        // the "5" in the user's panel.
        LevelUpManager::instance().ResetData(scene.profile.get());
        Backgammon::userCountryCode = [this] { return scene.profile->CountryCode; };

        scene.match = scene.MakeHumanMatch(MatchTestScene::HOST_ID);
        auto opponent = std::make_shared<DatabaseEntities::Profile>();
        // Markup and great length in one name test both how the text is shown and where it is cut.
        opponent->Name = "<color=#FF0000>Mallory</color> the Magnificent of Everywhere";
        opponent->CountryCode = "DE";
        opponent->AvatarId = "avatar_07";
        opponent->CoinBalance = 25'000;
        opponent->XP = 2700;
        scene.match->SetOpponentProfile(opponent);

        ui::Canvas& canvas = ui::Canvas::CreateIfNotFound("GameCanvas", 10);
        auto& info = canvas.Object().AddComponent<UserInfoLoader>();
        user = PlayerInfoPanel::Create(canvas.Object(), "UserPanel", USER_AT, PlayerInfoPanel::Side::User);
        rival = PlayerInfoPanel::Create(
            canvas.Object(), "OpponentPanel", OPPONENT_AT, PlayerInfoPanel::Side::Opponent);
        PlayerInfoPanel::Bind(info, user);
        PlayerInfoPanel::Bind(info, rival);
        // The loader and the canvas work in frames, so the panels are filled and drawn only after
        // these have run.
        scene.driver.RunFrames(2);
    }
    ~PlayerPanelsScreen()
    {
        // Members are destroyed in reverse order, the renderer before the scene, so the scene's UI
        // must get its own renderer back first or it would keep a dangling pointer.
        scene.ui.SetRenderer(scene.renderer.get());
        // The hook captures this screen, so it must not outlive it.
        Backgammon::userCountryCode = nullptr;
        LevelUpManager::instance().ResetData(std::int64_t{ 0 });
        LevelUpManager::instance().level = 0;
    }

    // The one drawing of text, which must lie inside box.
    void ExpectTextIn(const std::string& text, render::Rect box) const
    {
        SCOPED_TRACE(text);
        const auto drawn = renderer.Find(text);
        // Must stop here on a mismatch, as the next line reads the first match.
        ASSERT_EQ(drawn.size(), 1U);
        EXPECT_TRUE(box.Contains(drawn[0].dst.Center()));
    }

    MatchTestScene scene;
    render::HeadlessRenderer renderer;
    PlayerInfoPanel::Parts user;
    PlayerInfoPanel::Parts rival;
};

TEST(PlayerInfoPanelTest, BothPanelsReadWellAtPhoneAndFullSize)
{
    for (const auto& [width, height] : { std::pair{ 540, 960 }, std::pair{ 1080, 1920 } }) {
        SCOPED_TRACE(width);
        PlayerPanelsScreen screen(width, height);
        const render::Rect top = PanelRect(OPPONENT_AT);
        const render::Rect bottom = PanelRect(USER_AT);
        screen.ExpectTextIn("Ana", bottom);
        screen.ExpectTextIn("12,500", bottom);
        screen.ExpectTextIn("5", bottom);
        screen.ExpectTextIn("25,000", top);
        screen.ExpectTextIn("4", top);

        // The long name starts in its panel and is cut at its box, before the dice.
        const auto name = screen.renderer.Find(screen.scene.match->profile->Name);
        ASSERT_EQ(name.size(), 1U);
        EXPECT_TRUE(top.Contains({ name[0].dst.x + 10, name[0].dst.Center().y }));
        ASSERT_TRUE(name[0].clip.has_value());
        // The panel starts at x 40, so the name's box has to end at 900 or before.
        EXPECT_LE(name[0].clip->x + name[0].clip->w, top.x + 860.0f);

        const render::HeadlessRenderer& out = screen.renderer;
        // The panels' dark fill, the gold coin, the flags and avatars drawn in their places.
        const std::uint32_t panel = out.PixelAtDesign({ top.x + 700, top.y + 140 });
        EXPECT_GT(Blue(panel), Red(panel));
        // The centre of the screen lies between the two panels and shows the bare background.
        EXPECT_NE(panel, out.PixelAtDesign({ 540, 960 })) << "the panel stands out from the background";
        const std::uint32_t coin = out.PixelAtDesign({ bottom.x + 300, bottom.y + 129 });
        EXPECT_GT(Red(coin), 200);
        EXPECT_GT(Green(coin), 150);
        EXPECT_LT(Blue(coin), 120);
        for (const render::Rect& at : { top, bottom }) {
            const std::uint32_t avatar = out.PixelAtDesign({ at.x + 90, at.y + 40 });
            EXPECT_NE(avatar, panel) << "the avatar's background";
            const std::uint32_t flag = out.PixelAtDesign({ at.x + 232, at.y + 129 });
            EXPECT_NE(flag, panel) << "the flag";
        }
        // The shift drops alpha, leaving the BACKGROUND colour 20, 24, 38 as 0x14, 0x18, 0x26.
        EXPECT_EQ(out.PixelAtDesign({ 540, 960 }) >> 8, 0x141826U) << "nothing else on the screen";

        // Saving needs the folder to exist; creating it again for the second size does nothing.
        std::filesystem::create_directories(SHOTS);
        EXPECT_TRUE(out.SavePng(
            SHOTS / ("player_panels_" + std::to_string(width) + "x" + std::to_string(height) + ".png")));
    }
}

} // namespace
