// Pictures of the lobby as a player sees it, in English and Arabic, with the
// settings panel and the statistics, kept under the build folder's screenshots.
#include "LobbyFixture.h"

#include "platform/ui/core/Image.h"

namespace lobby::testing {
namespace {

const std::filesystem::path SHOTS = BG_SCREENSHOT_DIR;

using LobbyScreenshotTest = LobbyFixture;

// Draws the screen and keeps it; returns the picture's colour at a design point.
std::uint32_t Shoot(render::HeadlessRenderer& renderer, const std::string& name, render::Vec2 probe)
{
    ui::UiSystem::Instance().Render();
    std::filesystem::create_directories(SHOTS);
    EXPECT_TRUE(renderer.SavePng(SHOTS / name));
    return renderer.PixelAtDesign(probe);
}

int Red(std::uint32_t rgba)
{
    return static_cast<int>(rgba >> 24);
}

TEST_F(LobbyScreenshotTest, TheLobbyItsSettingsAndTheProfileInEnglishAndArabic)
{
    Pump([] { return false; }, 3.0);
    // A reachable board's light glows golden around its card; a locked one's is dark.
    const auto edgeOf = [&](std::size_t slot) {
        const render::Rect light = ui::RectTransform::Of(Lobby().lobbyImages[slot]->Object()).ScreenRect();
        return render::Vec2{ light.x + 6, light.y + light.h / 2 };
    };
    const int lit = Red(Shoot(*renderer, "lobby_english.png", edgeOf(0)));
    const int dark = Red(renderer->PixelAtDesign(edgeOf(2)));
    EXPECT_GT(lit, 100);
    EXPECT_LT(dark, 60);

    PopupAt("SettingsPanel").Show();
    driver->RunFor(0.5);
    Shoot(*renderer, "lobby_settings.png", { 540, 960 });
    PopupAt("SettingsPanel").Hide();
    PopupAt("ProfileStatsPanel").Show();
    driver->RunFor(0.5);
    Shoot(*renderer, "lobby_profile.png", { 540, 960 });
    PopupAt("ProfileStatsPanel").Hide();
    driver->RunFor(0.5);

    Lobby().ChangeLanguage("Arabic");
    driver->RunFor(0.5);
    Shoot(*renderer, "lobby_arabic.png", { 540, 960 });
    PopupAt("SettingsPanel").Show();
    driver->RunFor(0.5);
    Shoot(*renderer, "lobby_settings_arabic.png", { 540, 960 });
}

} // namespace
} // namespace lobby::testing
