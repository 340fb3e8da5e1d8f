// The cube's panels as built for the scene: their texts and buttons drawn on
// the popup, and a screenshot of both under the build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Events.h"
#include "match/DoubleOfferredPanel.h"
#include "match/OfferDoublePanel.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/loc/Localization.h"
#include "platform/ui/popup/Popup.h"
#include "tests/match/MatchTestScene.h"

namespace match::test {
namespace {

// Builds the answer, redouble and waiting panels on one popup canvas, raises the cube's events on
// the bus and searches the drawn frame for their texts. One frame must run after building before
// the dialogs are read. The answer panel is shown and checked first, then hidden so that the
// waiting panel has the screen to itself.
TEST(CubePanelsViewTest, AReceivedDoubleAndTheWaitingCountdownAreDrawnOnTheirPopups)
{
    MatchTestScene scene(MatchTestScene::Rendering::Image);
    // The texts are searched by their English wording, so the language is fixed before the panels
    // are built.
    ui::Localization::Shared().SetCurrentLanguage("English");
    scene.StartHumanMatch();

    ui::Canvas& canvas = ui::Canvas::CreateIfNotFound("PopupCanvas", 100);
    auto& answer = DoubleOfferredPanel::Create(canvas.Object(), DoubleOfferredPanel::Kind::Double);
    answer.gameController = scene.controller.Handle();
    auto& redouble = DoubleOfferredPanel::Create(canvas.Object(), DoubleOfferredPanel::Kind::Redouble);
    redouble.gameController = scene.controller.Handle();
    auto& waiting = OfferDoublePanel::Create(canvas.Object());
    scene.driver.RunFrames(1);
    ASSERT_TRUE(answer.dialog);
    EXPECT_EQ(answer.dialog->Name(), "RespondDoublePanel");
    EXPECT_EQ(redouble.dialog->Name(), "redoubleRequestReceivedDialog");
    EXPECT_TRUE(answer.dialog->IsHidden());

    answer.dialog->Show();
    Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFERED>(nullptr, scene.ServerNow());
    // Three seconds let the dialog open and stay well inside the 11-second auto-accept, which
    // would close it.
    scene.driver.RunFor(3.0);
    ASSERT_TRUE(answer.dialog->IsVisible());
    EXPECT_TRUE(answer.RedoubleButton->IsActiveSelf());
    EXPECT_FALSE(answer.RedoubleButtonDisabled->IsActiveSelf());

    const render::HeadlessRenderer& out = *scene.renderer;
    const render::Rect panel{ 140, 620, 800, 680 };
    for (const char* text :
        { "Your opponent doubles", "2X", "New stake", "1000", "Accept", "Redouble", "Resign" }) {
        SCOPED_TRACE(text);
        const auto drawn = out.Find(text);
        // Exactly one hit also shows that the redouble panel, built but not shown, draws none of
        // these texts.
        ASSERT_EQ(drawn.size(), 1U);
        EXPECT_TRUE(panel.Contains(drawn[0].dst.Center()));
    }
    EXPECT_TRUE(out.Find("Waiting for the answer").empty());
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(out.SavePng("screenshots/cube_answer_panel.png"));

    // Hiding without the closing animation keeps the answer panel out of the second picture.
    answer.dialog->HideImmediately();
    waiting.GetComponent<ui::Popup>()->Show();
    Events::ariseHandlers<Events::DOUBLE_CLICKED>(nullptr);
    scene.driver.RunFor(2.0);
    ASSERT_EQ(out.Find("Waiting for the answer").size(), 1U);
    // Two of the eleven seconds have passed, leaving 11 - 2 = 9.
    ASSERT_EQ(out.Find("00:09").size(), 1U);
    EXPECT_TRUE((render::Rect{ 240, 760, 600, 360 }).Contains(out.Find("00:09")[0].dst.Center()));
    EXPECT_TRUE(out.SavePng("screenshots/cube_waiting_panel.png"));
}

} // namespace
} // namespace match::test
