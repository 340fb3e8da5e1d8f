// The splash screen as drawn: a screenshot with the bar part-way (under the
// build folder), and every text of the screen and its dialogs fitting its
// place in each of the ten languages, right-to-left ones shaped and ordered.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/core/RectTransform.h"
#include "platform/ui/loc/RightToLeft.h"
#include "tests/account/SplashFixture.h"

namespace account::testing {
namespace {

// A pixel holds red in its top byte, then green. For 0x1E7A3CFF, Red gives 0x1E (30); Green shifts
// by 16 to 0x1E7A and the cast keeps the low byte, 0x7A (122).
std::uint8_t Red(std::uint32_t rgba)
{
    return static_cast<std::uint8_t>(rgba >> 24);
}
std::uint8_t Green(std::uint32_t rgba)
{
    return static_cast<std::uint8_t>(rgba >> 16);
}

// Every label below the object, shown or not.
void CollectLabels(engine::SceneObject& object, std::vector<ui::Label*>& labels)
{
    // Takes the label of the object itself, then goes down through its children. Inactive objects
    // are included, so the caller has to filter them.
    if (auto* label = object.GetComponent<ui::Label>()) {
        labels.push_back(label);
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        CollectLabels(object.GetChild(i), labels);
    }
}

class SplashSceneViewTest : public SplashFixture {
protected:
    void SaveShot(const std::string& name)
    {
        // Does nothing when the folder is already there, so each shot can call it.
        std::filesystem::create_directories(BG_SCREENSHOT_DIR);
        EXPECT_TRUE(renderer->SavePng(std::string(BG_SCREENSHOT_DIR) + "/" + name));
    }
};

TEST_F(SplashSceneViewTest, TheSplashWithTheBarPartWayIsDrawnAndSaved)
{
    // As the player sees it: without the developer's on-screen log.
    Logger::LOG_ENABLED = false;
    StartClient();
    // The bundle step fills the bar from 20 to 80, so 35 to 75 lies well inside it and leaves both
    // a filled and an empty part to sample. The controller is checked first because Bar() needs a
    // live scene.
    ASSERT_TRUE(RunUntil([this] {
        return SplashScene::Controller() != nullptr && Bar() >= 35.0f && Bar() <= 75.0f
            && Status().find("Downloading Resources [") == 0;
    }));
    SaveShot("splash_loading.png");
    const render::HeadlessRenderer& out = *renderer;
    // The clock does not move between the wait and these reads, so the status and percentage are
    // those of the last frame drawn. Exactly one match also rules out a text drawn twice.
    for (const std::string& text : { std::string("Backgammon"), std::string("Online money games"), Status(),
             Splash().downloadProgressText->Text(), std::string("Version 3.9") }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(out.Find(text).size(), 1u);
    }
    EXPECT_NE(Splash().downloadProgressText->Text().find('%'), std::string::npos);
    // The felt around the emblem, the bar's filled part and its empty part.
    const std::uint32_t felt = out.PixelAtDesign({ 100, 1300 });
    // Design coordinates are larger than the 540 by 960 picture. Both bar samples share one
    // height: x 240 lies left of the fill's edge and x 920 right of it for any value the wait
    // allows.
    EXPECT_GT(Green(felt), Red(felt) + 20);
    const std::uint32_t filled = out.PixelAtDesign({ 240, 1575 });
    EXPECT_GT(Red(filled), 200);
    const std::uint32_t empty = out.PixelAtDesign({ 920, 1575 });
    EXPECT_LT(Red(empty), 120);
    ASSERT_TRUE(RunToLobby());
}

TEST_F(SplashSceneViewTest, EveryTextFitsItsPlaceInEveryLanguage)
{
    // Without a server the run cannot leave for the lobby, so the splash scene stays up to be
    // measured.
    server->Stop();
    const std::vector<SplashFixture::Dialog> dialogs{ &SplashScreen::noInternetDialog,
        &SplashScreen::updateDialog, &SplashScreen::blockedDialog, &SplashScreen::iranWarningDialog };
    for (const std::string& language : ui::Localization::LobbyLanguages()) {
        SCOPED_TRACE(language);
        // Chosen before the client starts, so the scene is built in this language.
        ASSERT_TRUE(ui::Localization::Shared().SetCurrentLanguage(language));
        StartClient();
        RunFor(0.2);
        // The longest status line the bundle step shows, and a long public id.
        Splash().SetStatus(SplashScreen::DOWNLOADING_TERM, { "123.45MB", "999.99MB" });
        Splash().UIDText->SetTerm(SplashScreen::PLAYER_ID_TERM, { "9999912345678" });
        int checked = 0;
        // Pass 0 hides every dialog and checks the screen itself; pass n shows only dialogs[n -
        // 1], so pass 2 shows the update dialog.
        for (std::size_t shown = 0; shown <= dialogs.size(); ++shown) {
            for (std::size_t i = 0; i < dialogs.size(); ++i) {
                if (i + 1 == shown) {
                    SplashScreen::ShowDialog(Splash().*dialogs[i]);
                } else {
                    SplashScreen::HideDialog(Splash().*dialogs[i]);
                }
            }
            // The renderer can only find what has been drawn, so frames must run after the switch.
            // The five passes and the first 0.2 s make 2.7 s per language, less than the 5 s
            // before the run would open its own no-network dialog.
            RunFor(0.5);
            std::vector<ui::Label*> labels;
            CollectLabels(*engine::SceneObject::Find(
                              shown == 0 ? SplashScene::CANVAS_NAME : SplashScene::DIALOG_CANVAS_NAME),
                labels);
            for (ui::Label* label : labels) {
                // A label without a term holds no translated text, and a hidden one takes no place
                // on the screen.
                if (label->Term().empty() || !label->Object().IsActiveInHierarchy()) {
                    continue;
                }
                SCOPED_TRACE(label->Term());
                ++checked;
                const auto translation = ui::Localization::Shared().GetTranslation(label->Term());
                ASSERT_TRUE(translation.has_value()) << "a term missing from " << language;
                EXPECT_FALSE(translation->empty());
                // Only a text on a single line is looked up in the picture as a whole.
                if (label->LineCount() == 1) {
                    EXPECT_FALSE(renderer->Find(label->Text()).empty()) << label->Text();
                }
                // Both conditions are needed: a translation in such a language may hold no
                // right-to-left letters, and then nothing has to be reordered.
                if (ui::Localization::IsRightToLeftLanguage(language)
                    && ui::RightToLeft::HasRightToLeft(*translation)) {
                    EXPECT_NE(label->Text(), *translation) << "shaped and in display order";
                }
                const bool message = label->Term().find("Message") != std::string::npos;
                const float height = ui::RectTransform::Of(label->Object()).ScreenRect().h;
                if (message) {
                    // A message may wrap, but its lines at 1.25 times the font size must fit the
                    // height: four lines at size 40 need 200. Every other text has to stay on one
                    // line.
                    EXPECT_LE(static_cast<float>(label->LineCount() * label->GetSettings().fontSize) * 1.25f,
                        height);
                } else {
                    EXPECT_EQ(label->LineCount(), 1) << label->Text();
                }
            }
            if (shown == 1 && (language == "Arabic" || language == "Hebrew" || language == "German")) {
                SaveShot("splash_dialog_" + language + ".png");
            }
        }
        // Guards the skips above: if terms or dialogs went missing, the loop would otherwise pass
        // with little or nothing checked.
        EXPECT_EQ(checked, 20) << "five texts on the screen, fifteen in the dialogs";
        StopClient();
    }
}

} // namespace
} // namespace account::testing
