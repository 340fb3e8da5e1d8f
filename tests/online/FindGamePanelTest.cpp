// The find-game dialog's views on the headless screen: the start countdown,
// the duel countdown, and the cancel of an expired received duel.
#include "online/FindGamePanel.h"

#include <gtest/gtest.h>

#include "core/Constants.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/RoutineStartHandler.h"
#include "core/TimestampResolver.h"
#include "match/BusRecorder.h"
#include "match/GameMatch.h"
#include "online/FindGameDialogs.h"
#include "online/MatchMaker.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/engine/Time.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/popup/Popup.h"

namespace online::testing {
namespace {

using Kestrune::MatchMaker;

// Calls the dialog's panel directly and reads its labels, visibility and the active scene while
// the driver advances time, with no server or account behind it. The fixture sets up two empty
// scenes, a persistent object for routines and a fixed server time; Open then builds the dialog
// for a popup name and hands back its panel. The server time is static, so the destructor puts it
// back to 0 for whatever runs next.
class FindGamePanelTest : public ::testing::Test {
protected:
    FindGamePanelTest()
    {
        // The builders do nothing, since the tests only ask which scene is active.
        for (const auto& [name, index] : { std::pair{ "MainScene", 1 }, { "GamePlayScene", 2 } }) {
            driver.Scenes().Register(name, index, [](engine::Scene&) {});
        }
        driver.Scenes().Load("MainScene");
        auto& game = engine::SceneObject::Create("Game");
        // The object has to outlast the scene changes of the first test.
        game.MarkPersistent();
        game.AddComponent<RoutineStartHandler>();
        // A bot match reads the server's clock.
        TimestampResolver::ResetTo(1'700'000'000'000);
        driver.RunFrames(1);
    }
    ~FindGamePanelTest() override { TimestampResolver::ServerTime = 0; }

    // The returned reference does not keep the dialog alive: it must not be used once the dialog
    // has been hidden and is gone.
    FindGamePanel& Open(const char* popup)
    {
        auto panel = FindGameDialogs::Open(popup, popup);
        EXPECT_TRUE(panel);
        return *panel;
    }
    GameMatch Opponent()
    {
        auto profile = std::make_shared<DatabaseEntities::Profile>();
        // The tags in the name let a test tell escaped text from applied markup.
        profile->Name = "<b>Rival</b>";
        profile->XP = 0;
        profile->CountryCode = "tr";
        return GameMatch(GameMatch::OpponentKind::Bot, profile);
    }

    // Members are built in this order, so the screen is installed when engine and renderer exist,
    // and all of them stand before the constructor body loads a scene.
    engine::TestDriver driver;
    render::HeadlessRenderer renderer;
    ui::UiSystem& ui = ui::UiSystem::Install(renderer);
    match::test::BusRecorder bus;
};

TEST_F(FindGamePanelTest, AFoundOpponentIsShownTheSceneLoadsAndTheCountShowsThreeTwoOne)
{
    struct Case {
        int gameStartsIn;
        // Two seconds more than the countdown's first number: 3 gives 5 and 5 gives 7.
        float returned;
        std::vector<std::string> shown;
    };
    for (const auto& [startsIn, returned, expectShown] :
        std::vector<Case>{ { 3, 5.0F, { "3", "2", "1" } }, { 5, 7.0F, { "5", "4", "3", "2", "1" } } }) {
        // The previous round ended in GamePlayScene, and the check on the early seconds needs the
        // main scene again.
        driver.Scenes().Load("MainScene");
        driver.RunFrames(1);
        FindGamePanel& panel = Open(MatchMaker::RANDOM_POPUP);
        // Set before MatchFound, whose result and countdown both follow from it.
        panel.gameStartsIn = startsIn;
        panel.MatchMaking();
        const GameMatch match = Opponent();
        EXPECT_FLOAT_EQ(panel.MatchFound(match), returned);
        // Shown as typed: the markup is escaped, never applied.
        EXPECT_EQ(panel.opponentNameText->Text(), "&lt;b&gt;Rival&lt;/b&gt;");
        EXPECT_FALSE(panel.LoadingView->IsActiveSelf());
        std::vector<std::string> shown;
        // The extra tenth of a second lets the last step of the countdown fall inside the loop.
        const double end = engine::Time::RealtimeSinceStartup() + returned + 0.1;
        while (engine::Time::RealtimeSinceStartup() < end) {
            driver.RunFrames(1);
            const std::string text = panel.startsInText->Text();
            // A number stays on the label for many frames, so only a change is recorded, and empty
            // text is passed over.
            if (!text.empty() && (shown.empty() || shown.back() != text)) {
                shown.push_back(text);
            }
            // Here end - returned - 0.1 is the moment the match was found, so the main scene must
            // stay for the first 1.9 seconds after it. Found at 10 with 5 returned, end is 15.1
            // and the limit 11.9.
            if (engine::Time::RealtimeSinceStartup() < 1.9 + end - returned - 0.1) {
                EXPECT_EQ(engine::SceneLoader::Get().ActiveSceneName(), "MainScene");
            }
        }
        EXPECT_EQ(shown, expectShown);
        EXPECT_EQ(engine::SceneLoader::Get().ActiveSceneName(), "GamePlayScene");
    }
}

TEST_F(FindGamePanelTest, TheDuelCountdownRunsFromTwentyToZero)
{
    FindGamePanel& panel = Open(MatchMaker::DUEL_REQUESTER_POPUP);
    panel.StartDuelTimer(20.0F);
    EXPECT_EQ(panel.duelRequestStatus.timerText->Text(), "20");
    driver.RunFor(0.5);
    EXPECT_EQ(panel.duelRequestStatus.timerText->Text(), "20") << "19.5 rounds to the even 20";
    // Now 10.3 seconds have passed; the 9.7 that remain are shown as 10.
    driver.RunFor(9.8);
    EXPECT_EQ(panel.duelRequestStatus.timerText->Text(), "10");
    panel.DuelRejected();
    EXPECT_FALSE(panel.duelRequestStatus.timerText->Object().IsActiveSelf());
    EXPECT_TRUE(panel.duelRequestStatus.friendRejectedText->Object().IsActiveSelf());
    // This ends at 20.3 seconds, past the full 20. The rejection hid the label but did not stop
    // the count, so its text has gone on from 10 to 0.
    driver.RunFor(10.0);
    EXPECT_EQ(panel.duelRequestStatus.timerText->Text(), "0");
}

TEST_F(FindGamePanelTest, CancelOnAnExpiredReceivedDuelOnlyClosesTheDialog)
{
    FindGamePanel& panel = Open(MatchMaker::DUEL_RECEIVER_POPUP);
    panel.findGamePanel->Show();
    driver.RunFor(0.5);
    // Expiry leaves the dialog open with its cancel button showing, so the player closes it by
    // hand.
    panel.DuelExpired();
    EXPECT_TRUE(panel.findGameCancelButton->IsActiveSelf());
    // The dialog goes once hidden: only the handle is read afterwards.
    const engine::Handle<ui::Popup> popup = panel.findGamePanel;
    panel.CancelFindingGame();
    driver.RunFor(0.5);
    EXPECT_FALSE(ExtensionMethods::IsOnShow(popup));
    // No search is running behind an expired duel, so the button must not announce a cancelled
    // one.
    EXPECT_EQ(bus.Count(Events::CANCEL_FIND_GAME_CLICKED), 0);
    // Closing the dialog must not bring a match-maker into being; the test has used only its popup
    // names.
    EXPECT_FALSE(MatchMaker::HasInstance());
}

} // namespace
} // namespace online::testing
