// The end-of-game screen: who is offered the double-XP video, the rematch of a
// friend duel, and the ways out that wait for the result popup to hide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreHooks.h"
#include "core/Events.h"
#include "match/GameMatchHooks.h"
#include "match/MatchEndOffers.h"
#include "match/MatchExit.h"
#include "match/MatchResult.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneObject.h"
#include "tests/match/BusRecorder.h"
#include "tests/match/MatchTestScene.h"

namespace match::test {
namespace {

// Supplies the hooks, buttons and popups that the end-of-game code works on, so a test steers it
// through plain fields and looks at what was shown, counted or loaded. The ad hooks read their
// fields when called, so changing a field in mid-test is enough. The offer tests call
// MatchEndOffers and check at once, whereas the exit tests run the driver between the request and
// the popup's hiding, because leaving is tied to the end of that hiding.
class MatchEndTest : public ::testing::Test {
protected:
    MatchEndTest()
    {
        GameMatchHooks::isDoubleXpAdLimited = [this] { return adLimited; };
        GameMatchHooks::isDoubleXpAdReady = [this] { return adReady; };
        GameMatchHooks::clearGameController = [this] { ++controllerCleared; };
        screen.doubleXPS = { engine::SceneObject::Create("DoubleXp").GetHandle(),
            engine::SceneObject::Create("DoubleXpLabel").GetHandle() };
        screen.winnerRematchButton = engine::SceneObject::Create("winnerRematchButton").GetHandle();
        screen.loserRematchButton = engine::SceneObject::Create("loserRematchButton").GetHandle();
        // All start hidden, so an active one later on was switched on by the code under test.
        for (const auto& object : { screen.doubleXPS[0], screen.doubleXPS[1], screen.winnerRematchButton,
                 screen.loserRematchButton }) {
            object->SetActive(false);
        }
        screen.noNetworkPanel = scene.MakePopup("noNetworkPanel");
    }

    // Both objects have to be active; one hidden object already makes this false.
    bool DoubleXpShown() const
    {
        return screen.doubleXPS[0]->IsActiveSelf() && screen.doubleXPS[1]->IsActiveSelf();
    }

    // Declared first, so it is built before the recorder and the objects made in the constructor,
    // and destroyed after the other members.
    MatchTestScene scene;
    BusRecorder bus;
    MatchEndOffers::Screen screen;
    // The defaults allow the video, which leaves the decision to the profile unless a test changes
    // them.
    bool adLimited = false;
    bool adReady = true;
    int controllerCleared = 0;
};

TEST_F(MatchEndTest, WhoIsOfferedTheDoubleXpVideo)
{
    struct Row {
        const char* name;
        const char* country;
        std::int32_t coins;
        bool limited, ready, offered;
    };
    // Each refused row breaks a single condition and meets the others, so a failure points at its
    // cause. The coin limit is inclusive: 5000 is offered the video and 4999 is not.
    const std::vector<Row> rows = {
        { "enough coins, open country, ad ready", "tr", 5000, false, true, true },
        { "one coin short", "tr", 4999, false, true, false },
        { "listed country in capitals", "IN", 9000, false, true, false },
        { "listed country in small letters", "in", 9000, false, true, false },
        { "limited", "de", 9000, true, true, false },
        { "not ready", "de", 9000, false, false, false },
        { "no country", "", 9000, false, true, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        scene.profile->CountryCode = row.country;
        scene.profile->CoinBalance = row.coins;
        adLimited = row.limited;
        adReady = row.ready;
        EXPECT_EQ(MatchEndOffers::OffersDoubleXp(*scene.profile), row.offered);
    }
    // An unset hook counts as not ready. The last row left 9000 coins and no limit, and the
    // country is set again, so the missing hook is the sole reason for the refusal.
    GameMatchHooks::isDoubleXpAdReady = nullptr;
    scene.profile->CountryCode = "de";
    EXPECT_FALSE(MatchEndOffers::OffersDoubleXp(*scene.profile));
}

TEST_F(MatchEndTest, TheResultShowsTheOffers)
{
    std::int64_t lastAmount = 0;
    GameMatchHooks::setLastDoubleXpAmount = [&lastAmount](std::int64_t xp) { lastAmount = xp; };
    MatchResult result;
    result.userXPs = 3000;
    scene.profile->CountryCode = "de";
    scene.profile->CoinBalance = 6000;
    // Shown beforehand so that its closing by Show can be seen; no frame runs in between, so it is
    // still Hiding when checked.
    screen.noNetworkPanel->Show();

    MatchEndOffers::Show(result, screen);
    EXPECT_EQ(lastAmount, 3000);
    EXPECT_TRUE(DoubleXpShown());
    EXPECT_FALSE(screen.winnerRematchButton->IsActiveSelf());
    EXPECT_EQ(screen.noNetworkPanel->State(), ui::PopupState::Hiding);

    CoreHooks::isFriendDuelSession = [] { return true; };
    // With 100 coins the video is no longer offered, so this second call must also take away what
    // the first one switched on.
    scene.profile->CoinBalance = 100;
    MatchEndOffers::Show(result, screen);
    EXPECT_FALSE(DoubleXpShown());
    EXPECT_TRUE(screen.winnerRematchButton->IsActiveSelf());
    EXPECT_TRUE(screen.loserRematchButton->IsActiveSelf());

    // The profile not loaded yet: the offer stays as it was.
    scene.profile = nullptr;
    // The call before hid it, so it is switched on by hand; staying on then proves that Show left
    // it alone without a profile.
    screen.doubleXPS[0]->SetActive(true);
    MatchEndOffers::Show(result, screen);
    EXPECT_TRUE(screen.doubleXPS[0]->IsActiveSelf());
}

TEST_F(MatchEndTest, GoToLobbyWaitsForTheResultPopupToHide)
{
    ui::Popup& won = scene.MakePopup("youWonPanel");
    ui::Popup& lost = scene.MakePopup("youLostPanel");
    won.Show();
    scene.driver.RunFor(1.0);
    MatchExit::GoToLobby(nullptr, won, lost);
    // The match is forgotten and the controller cleared at once; only the change of scene waits
    // for the popup.
    EXPECT_EQ(bus.Count(Events::FORGET_CURRENT_MATCH), 1);
    EXPECT_EQ(controllerCleared, 1);
    // A whole second with the popup still up shows that waiting does not run out by itself.
    scene.driver.RunFor(1.0);
    EXPECT_EQ(scene.driver.Scenes().ActiveSceneName(), "GamePlayScene");
    won.Hide();
    // Hiding takes time: 0.1 s after Hide the old scene is still active, and by 0.4 s in all the
    // lobby has been loaded.
    scene.driver.RunFor(0.1);
    EXPECT_EQ(scene.driver.Scenes().ActiveSceneName(), "GamePlayScene");
    scene.driver.RunFor(0.3);
    EXPECT_EQ(scene.driver.Scenes().ActiveSceneName(), "MainScene");
}

TEST_F(MatchEndTest, FindNewOpponentSearchesAgainOnceThePopupHid)
{
    std::vector<std::string> searches;
    GameMatchHooks::findGame = [&searches](std::shared_ptr<DatabaseEntities::Board> board) {
        searches.push_back(board ? board->ID : "none");
    };
    ui::Popup& won = scene.MakePopup("youWonPanel");
    ui::Popup& lost = scene.MakePopup("youLostPanel");
    lost.Show();
    scene.driver.RunFor(1.0);
    // The panel argument names the popup to wait for, here the lost one.
    MatchExit::FindNewOpponent(nullptr, MatchExit::ResultPanel::Lost, won, lost);
    scene.driver.RunFor(1.0);
    EXPECT_TRUE(searches.empty());
    // Unlike GoToLobby, this way out also puts off forgetting the match until the popup has
    // hidden.
    EXPECT_EQ(bus.Count(Events::FORGET_CURRENT_MATCH), 0);
    lost.Hide();
    scene.driver.RunFor(0.5);
    EXPECT_EQ(searches, std::vector<std::string>{ "b-03" });
    EXPECT_EQ(bus.Count(Events::FORGET_CURRENT_MATCH), 1);
    EXPECT_EQ(controllerCleared, 1);

    int testGames = 0;
    GameMatchHooks::isDeveloperLayout = [] { return true; };
    GameMatchHooks::loadTestGame = [&testGames] { ++testGames; };
    // The won popup was never shown, so there is no hiding to wait for. In the developer layout a
    // test game is loaded in place of a search, which keeps the searches at one.
    MatchExit::FindNewOpponent(nullptr, MatchExit::ResultPanel::Won, won, lost);
    scene.driver.RunFor(0.5);
    EXPECT_EQ(testGames, 1);
    EXPECT_EQ(searches.size(), 1U);
}

TEST_F(MatchEndTest, RematchOfAFriendDuelOnly)
{
    ui::Popup& poorMe = scene.MakePopup("rematchUserLowBalancePopup");
    ui::Popup& poorFriend = scene.MakePopup("rematchFriendLowBalancePopup");
    std::vector<GameMatchHooks::RematchAnswers> requests;
    // Keeps the callbacks instead of answering, so the test can play each answer itself.
    GameMatchHooks::requestRematch
        = [&requests](GameMatchHooks::RematchAnswers answers) { requests.push_back(answers); };
    MatchExit::Rematch(poorMe, poorFriend);
    // Outside a friend duel the call ends without a request.
    EXPECT_TRUE(requests.empty());

    CoreHooks::isFriendDuelSession = [] { return true; };
    MatchExit::Rematch(poorMe, poorFriend);
    ASSERT_EQ(requests.size(), 1U);
    // The friend's answer is played first and the user's popup checked as still closed, which
    // would reveal swapped callbacks.
    requests[0].poorFriendCallback();
    EXPECT_TRUE(poorFriend.IsOnShow());
    EXPECT_FALSE(poorMe.IsOnShow());
    requests[0].poorMeCallback();
    EXPECT_TRUE(poorMe.IsOnShow());
}

} // namespace
} // namespace match::test
