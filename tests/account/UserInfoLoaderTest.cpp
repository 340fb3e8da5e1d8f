// The player and opponent panels' filler on the simulated clock: names shown
// as typed, balance counts and when they run, flag and avatar fallbacks, the
// lobby and match halves, the result numbers, the resignation cost and the
// bus reactions.
#include "account/UserInfoLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/InfoLoader.h"
#include "core/Backgammon.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/LevelUpManager.h"
#include "match/GameMatchHooks.h"
#include "match/GamePlayTracker.h"
#include "match/MatchResult.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "tests/core/InconsistencyWatch.h"
#include "tests/match/MatchTestScene.h"

namespace {

using match::test::FakeController;
using match::test::MatchTestScene;

// Gives an empty name for a sprite without a texture, so a missing picture fails as a plain text
// mismatch and not as a null dereference.
std::string ArtName(const render::Sprite& sprite)
{
    return sprite.texture ? sprite.texture->Name() : "";
}

// The controller's parts the panels read beyond the cube's: the resign popup and the tracker.
class PanelController : public FakeController {
public:
    engine::Handle<ui::Popup> GetResignPopup() const override { return resign; }
    // Lends the tracker without giving up ownership; it is null until a test creates one.
    const GamePlayTracker* GetGamePlayTracker() const override { return tracker.get(); }

    engine::Handle<ui::Popup> resign;
    std::unique_ptr<GamePlayTracker> tracker;
};

// Sets up a signed-in player, a canvas and a controller. Tests bind labels or images to a loader,
// let one frame fill them, then change the profile, match or cube and raise an event to see what
// is refreshed.
class UserInfoLoaderTest : public ::testing::Test {
protected:
    UserInfoLoaderTest()
        : canvas(ui::Canvas::CreateIfNotFound("GameCanvas", 10))
    {
        scene.profile->Name = "Ana";
        scene.profile->CountryCode = "TR";
        scene.profile->AvatarId = "avatar_03";
        scene.profile->CoinBalance = 1200;
        scene.profile->GemBalance = 10;
        scene.profile->XP = 5000; // level 5
        // Must follow the XP assignment, since the level manager takes its state from the profile
        // it is given.
        LevelUpManager::instance().ResetData(scene.profile.get());
        // Reads the profile at each call, so a test can change the country later. It also means
        // the hook must not be called once scene.profile has been reset.
        Backgammon::userCountryCode = [this] { return scene.profile->CountryCode; };
    }
    // The hook captures this fixture and the level manager is a singleton, so both would carry
    // over into the next test.
    ~UserInfoLoaderTest() override
    {
        Backgammon::userCountryCode = nullptr;
        // The explicit type selects the numeric overload; a bare 0 could equally convert to a null
        // profile pointer.
        LevelUpManager::instance().ResetData(std::int64_t{ 0 });
        LevelUpManager::instance().level = 0;
    }

    ui::Label& MakeLabel(const char* name, std::string text = "")
    {
        return ui::UiFactory::CreateLabel(canvas.Object(), name, { 0, 0, 600, 80 }, std::move(text));
    }
    ui::Image& MakeImage(const char* name)
    {
        // Starts with an empty sprite, so a test can tell whether the loader has put a picture on
        // it.
        return ui::UiFactory::CreateImage(canvas.Object(), name, { 0, 0, 100, 100 }, {});
    }
    // A loader that fills its lists at its first frame, as a scene's would.
    UserInfoLoader& MakeLoader(const std::function<void(UserInfoLoader&)>& bind)
    {
        auto& loader = ui::UiFactory::CreateObject(canvas.Object(), "Info", { 0, 0, 10, 10 })
                           .AddComponent<UserInfoLoader>();
        // Binding has to come before the frame, because the first fill happens in it and would
        // find empty lists otherwise.
        bind(loader);
        scene.driver.RunFrames(1);
        return loader;
    }
    // Puts a human match with a known opponent in place. Call it before MakeLoader when the first
    // fill should already show the match. The opponent's values differ from the user's, so a
    // mixed-up label is noticed.
    void StartMatch(const std::string& opponentName = "Bora")
    {
        scene.match = scene.MakeHumanMatch(MatchTestScene::HOST_ID);
        auto opponent = std::make_shared<DatabaseEntities::Profile>();
        opponent->Name = opponentName;
        opponent->CountryCode = "DE";
        opponent->AvatarId = "avatar_07";
        opponent->CoinBalance = 25'000;
        opponent->XP = 2700; // level 4
        scene.match->SetOpponentProfile(opponent);
        scene.ResetCube(10'000, 25'000);
        // Copied after ResetCube, so this controller shares the cube and board that the scene's
        // own controller holds at that point.
        controller.match = scene.match;
        controller.cube = scene.controller.cube;
        controller.board = scene.controller.board;
        // Makes the panels see this controller, which also offers the resign popup and the
        // tracker.
        GameMatchHooks::gameController = [this] { return controller.Handle(); };
    }
    void ProfileUpdated() { Events::ariseHandlers<Events::PROFILE_UPDATED>(nullptr, scene.profile); }

    // Has to be declared before the canvas: members are initialised in this order, and the canvas
    // is created within the scene's engine. Rendering by commands lets tests search the texts that
    // were drawn.
    MatchTestScene scene{ MatchTestScene::Rendering::Commands };
    ui::Canvas& canvas;
    PanelController controller;
};

TEST_F(UserInfoLoaderTest, NamesWithMarkupShowExactlyAsTyped)
{
    scene.profile->Name = "<b>Ana</b> &amp;";
    StartMatch("<color=#FF0000>Mallory</color><size=90>!");
    ui::Label& richName = MakeLabel("RichName");
    ui::Label& plainName = MakeLabel("PlainName");
    // One label stays in its default mode and one is plain, because the same name has to reach the
    // screen unchanged through both.
    plainName.SetMode(ui::TextMode::Plain);
    ui::Label& opponentName = MakeLabel("OpponentName");
    MakeLoader([&](UserInfoLoader& loader) {
        loader.userNameTexts = { richName, plainName };
        loader.opponentNameTexts = { opponentName };
    });
    scene.driver.RunFrames(1);
    EXPECT_EQ(plainName.Text(), scene.profile->Name);
    // Looks at what was drawn, not at the label's text, which for the rich label need not equal
    // the name. Two hits are the two user labels.
    EXPECT_EQ(scene.renderer->Find(scene.profile->Name).size(), 2U);
    EXPECT_EQ(scene.renderer->Find(scene.match->profile->Name).size(), 1U);
    // Had the tags been applied, a run reading just Mallory would have been drawn.
    EXPECT_TRUE(scene.renderer->Find("Mallory").empty()) << "no markup was applied";
}

TEST_F(UserInfoLoaderTest, CoinsCountUpOnTheSimulatedClockWhenAllConditionsHold)
{
    struct Row {
        const char* what;
        bool active;
        bool shortForm;
        double duration;
        bool animates;
    };
    // The first row meets every condition for a count; each of the others breaks exactly one of
    // them and must jump straight to the new value.
    const std::vector<Row> rows = {
        { "active, half a second", true, false, 0.5, true },
        { "inactive label", false, false, 0.5, false },
        { "short form", true, true, 0.5, false },
        { "no duration", true, false, 0.0, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scene.profile->CoinBalance = 1200;
        ui::Label& coins = MakeLabel("Coins");
        coins.Object().SetActive(row.active);
        auto& loader = MakeLoader([&](UserInfoLoader& info) {
            info.userCoinTexts = { coins };
            info.balanceAnimateDuration = row.duration;
            info.shortCoinBalance = row.shortForm;
        });
        EXPECT_EQ(coins.Text(), row.shortForm ? "1.2K" : "1,200") << "the first fill is set at once";

        scene.profile->CoinBalance = 1500;
        ProfileUpdated();
        const std::string final = row.shortForm ? "1.5K" : "1,500";
        if (row.animates) {
            // The event starts the count but does not move the label yet; the old value stays
            // until the clock advances.
            EXPECT_EQ(coins.Text(), "1,200");
            scene.driver.RunFor(0.25);
            // Removes the thousands comma before parsing. Values between 1,200 and 1,500 have
            // exactly one; without it, erase would throw.
            const auto shown = ExtensionMethods::ParseInvariantLong(
                std::string(coins.Text()).erase(coins.Text().find(','), 1));
            ASSERT_TRUE(shown.has_value()) << coins.Text();
            // Halfway through the 0.5 seconds the count from 1200 to 1500 should be near 1350. The
            // bounds allow 100 either way, yet exclude both the start and the end value.
            EXPECT_GT(*shown, 1250);
            EXPECT_LT(*shown, 1450);
            // Brings the total to 0.55 seconds, just past the duration, so the label must have
            // reached its end.
            scene.driver.RunFor(0.3);
        }
        EXPECT_EQ(coins.Text(), final);
        // The next row uses the same object names, and a surviving loader would still answer its
        // profile event. The extra frame lets the destruction finish.
        loader.Object().Destroy();
        coins.Object().Destroy();
        scene.driver.RunFrames(1);
    }
}

TEST_F(UserInfoLoaderTest, ANewBalanceDuringACountTakesOverFromWhereItIs)
{
    ui::Label& coins = MakeLabel("Coins");
    MakeLoader([&](UserInfoLoader& info) {
        info.userCoinTexts = { coins };
        info.balanceAnimateDuration = 0.5;
    });
    scene.profile->CoinBalance = 2200;
    ProfileUpdated();
    scene.driver.RunFor(0.25);
    // At this moment the label is about halfway from 1200 to 2200, near 1,700. The new count runs
    // down from there, and 0.6 seconds covers its full 0.5. If the first count were still running,
    // it could leave 2,200 behind.
    scene.profile->CoinBalance = 1000;
    ProfileUpdated();
    scene.driver.RunFor(0.6);
    EXPECT_EQ(coins.Text(), "1,000");
}

TEST_F(UserInfoLoaderTest, ACoinLabelThatIsNotANumberIsSetAtOnceAndReported)
{
    ui::Label& coins = MakeLabel("Coins");
    MakeLoader([&](UserInfoLoader& info) {
        info.userCoinTexts = { coins };
        info.balanceAnimateDuration = 0.5;
    });
    // The comma and the spaces are stripped before parsing, so the report shows both the raw text
    // and the remaining lotsof. With no number to start from, the count is skipped although a
    // duration is set.
    coins.SetText(" lots,of ");
    InconsistencyWatch watch;
    scene.profile->CoinBalance = 1500;
    ProfileUpdated();
    EXPECT_EQ(coins.Text(), "1,500");
    EXPECT_TRUE(watch.Contains("CantParseNumber:  lots,of  >> lotsof"));
}

TEST_F(UserInfoLoaderTest, GemsCountFromTheirLabelAndAreSetAtOnceWhenItIsNoNumber)
{
    ui::Label& gems = MakeLabel("Gems");
    MakeLoader([&](UserInfoLoader& info) {
        info.userGemTexts = { gems };
        info.balanceAnimateDuration = 1.0;
    });
    EXPECT_EQ(gems.Text(), "10");
    scene.profile->GemBalance = 30;
    ProfileUpdated();
    scene.driver.RunFor(0.5);
    // Half of the one-second count from 10 to 30 gives 10 + 20 * 0.5 = 20, so the count is linear.
    EXPECT_EQ(gems.Text(), "20");
    scene.driver.RunFor(0.6);
    EXPECT_EQ(gems.Text(), "30");

    // The starting point is read from the label and not from the previous balance, so an empty
    // label leaves nothing to count from and 31 appears at once.
    gems.SetText("");
    scene.profile->GemBalance = 31;
    ProfileUpdated();
    EXPECT_EQ(gems.Text(), "31");
}

TEST_F(UserInfoLoaderTest, AMissingFlagIsHiddenAndAnUnknownAvatarFallsBackToTheDefault)
{
    StartMatch();
    // The lower-case code still has to find the picture named TR.
    scene.profile->CountryCode = "tr";
    scene.match->profile->CountryCode = "ZZ";
    // This id matches no avatar picture, so the default avatar_00 is shown. An avatar always has a
    // fallback, whereas a flag without a picture is hidden.
    scene.match->profile->AvatarId = "../../../etc/passwd";
    ui::Image& userFlag = MakeImage("UserFlag");
    ui::Image& opponentFlag = MakeImage("OpponentFlag");
    ui::Image& userAvatar = MakeImage("UserAvatar");
    ui::Image& opponentAvatar = MakeImage("OpponentAvatar");
    auto& loader = MakeLoader([&](UserInfoLoader& info) {
        info.userFlagImages = { userFlag };
        info.opponentFlagImages = { opponentFlag };
        info.userAvatarImages = { userAvatar };
        info.opponentAvatarImages = { opponentAvatar };
    });
    EXPECT_TRUE(userFlag.IsEnabled());
    EXPECT_EQ(ArtName(userFlag.ActiveSprite()), "Images/flags/flags_iso/128/TR");
    EXPECT_FALSE(opponentFlag.IsEnabled()) << "no flag rather than an empty box";
    EXPECT_EQ(ArtName(userAvatar.ActiveSprite()), "Images/avatar/avatar_03");
    EXPECT_EQ(ArtName(opponentAvatar.ActiveSprite()), "Images/avatar/avatar_00");

    // Hiding is not final: the next fill with a known country enables the image again.
    scene.match->profile->CountryCode = "FR";
    loader.LoadOpponentData();
    EXPECT_TRUE(opponentFlag.IsEnabled());
    EXPECT_EQ(ArtName(opponentFlag.ActiveSprite()), "Images/flags/flags_iso/128/FR");
}

TEST_F(UserInfoLoaderTest, InTheLobbyTheMatchPartsAreLeftAlone)
{
    ui::Label& level = MakeLabel("Level");
    ui::Label& gemReward = MakeLabel("GemReward");
    ui::Label& bonus = MakeLabel("Bonus");
    // This label shows a translated term, so the loader passes the amount as a parameter instead
    // of replacing the text.
    bonus.SetTerm("NotifyFreeBonus");
    ui::Label& nextDouble = MakeLabel("NextDouble", "-");
    ui::Image& dice = MakeImage("Dice");
    auto& loader = MakeLoader([&](UserInfoLoader& info) {
        info.isMainScene = true;
        info.singleShot = true;
        info.userLevelTexts = { level };
        info.gemRewardedForLevelUpTexts = { gemReward };
        info.levelHourlyBonusTexts = { bonus };
        info.nextDoubleAmountTexts = { nextDouble };
        info.userDefaultDiceImages = { dice };
    });
    EXPECT_EQ(level.Text(), "5");
    // The reward tables start at index 0 for level 1, so level 5 reads entry 4.
    EXPECT_EQ(gemReward.Text(), std::to_string(LevelUpManager::rewardGemsByLevel[4]));
    EXPECT_EQ(bonus.GetParameterValue(UserInfoLoader::COIN_VALUE_PARAMETER),
        std::to_string(LevelUpManager::rewardFreeCoinsByLevel[4]));
    EXPECT_EQ(nextDouble.Text(), "-");
    EXPECT_FALSE(dice.GetSprite());
    // Leaves time for a destruction to show, since singleShot is set but must not act in the
    // lobby.
    scene.driver.RunFrames(2);
    EXPECT_FALSE(loader.Object().IsBeingDestroyed()) << "single-shot only acts in a match";
}

TEST_F(UserInfoLoaderTest, InAMatchTheCubeLabelsFollowTheCubeAndASingleShotLoaderGoes)
{
    StartMatch();
    ui::Label& nextDouble = MakeLabel("NextDouble");
    ui::Label& nextStake = MakeLabel("NextStake");
    ui::Label& opponentLevel = MakeLabel("OpponentLevel");
    ui::Label& opponentCoins = MakeLabel("OpponentCoins");
    auto& loader = MakeLoader([&](UserInfoLoader& info) {
        info.nextDoubleAmountTexts = { nextDouble };
        info.nextBetPriceTexts = { nextStake };
        info.opponentLevelTexts = { opponentLevel };
        info.opponentCoinBalanceTexts = { opponentCoins };
    });
    EXPECT_EQ(nextDouble.Text(), "2X");
    // The expected price comes from the cube itself, so the test checks that the label follows it
    // and not how the price is worked out.
    EXPECT_EQ(nextStake.Text(), std::to_string(controller.cube->GetNextBetPrice()));
    EXPECT_EQ(opponentLevel.Text(), "4");
    EXPECT_EQ(opponentCoins.Text(), "25,000");

    // Gives the opponent the turn before multiplying. The label then moves from 2X to 4X, as it
    // names the next step and not the current one.
    controller.cube->turn = DoubleState::Turn::OPPONENT;
    controller.cube->Multiply();
    Events::ariseHandlers<Events::DOUBLE_STATE_CHANGED>(nullptr, controller.cube);
    EXPECT_EQ(nextDouble.Text(), "4X");
    EXPECT_EQ(nextStake.Text(), std::to_string(controller.cube->GetNextBetPrice()));

    // Set only now, because a single-shot loader would have gone after its first fill and could
    // not have shown the cube's change. The loader reference must not be used after the next
    // frame.
    loader.singleShot = true;
    loader.LoadData(true);
    scene.driver.RunFrames(1);
    EXPECT_EQ(engine::SceneObject::Find("GameCanvas/Info"), nullptr);
}

TEST_F(UserInfoLoaderTest, AfterForgettingTheMatchTheLoaderHearsNothingMore)
{
    ui::Label& coins = MakeLabel("Coins");
    MakeLoader([&](UserInfoLoader& info) { info.userCoinTexts = { coins }; });
    scene.profile->CoinBalance = 900;
    ProfileUpdated();
    // No duration was set here, and the new balance appears without the clock moving.
    EXPECT_EQ(coins.Text(), "900");
    // This event ends the loader's listening for good: the later 700 never reaches the label,
    // which keeps 900.
    Events::ariseHandlers<Events::FORGET_CURRENT_MATCH>(nullptr);
    scene.profile->CoinBalance = 700;
    ProfileUpdated();
    EXPECT_EQ(coins.Text(), "900");
}

TEST_F(UserInfoLoaderTest, TheResultCountsUpAfterASecondAndShowsTheWins)
{
    StartMatch();
    ui::Label& userWins = MakeLabel("UserWins");
    ui::Label& opponentWins = MakeLabel("OpponentWins");
    ui::Label& coinsWon = MakeLabel("CoinsWon");
    ui::Label& xpWon = MakeLabel("XpWon");
    ui::Label& gemsWon = MakeLabel("GemsWon");
    MakeLoader([&](UserInfoLoader& info) {
        info.userWinsTexts = { userWins };
        info.opponentWinsTexts = { opponentWins };
        info.coinWonTexts = { coinsWon };
        info.xpWonTexts = { xpWon };
        info.gemWonTexts = { gemsWon };
    });
    auto result = std::make_shared<MatchResult>();
    result->userWon = true;
    // The win count goes to the winner's labels, while the loser's show 0.
    result->winCount = 2;
    result->winnerCoins = 1800;
    result->userXPs = 120;
    result->userGems = 6;
    Events::ariseHandlers<Events::GAME_RESULT>(nullptr, result);
    EXPECT_EQ(userWins.Text(), "2");
    EXPECT_EQ(opponentWins.Text(), "0");
    EXPECT_EQ(gemsWon.Text(), "6");
    // Coins and XP wait one second and then count for another. At 0.9 seconds they are still 0, at
    // 1.5 half is shown (1800 / 2 = 900 and 120 / 2 = 60), and by 2.1 the count is over. Gems and
    // wins appear at once.
    scene.driver.RunFor(0.9);
    EXPECT_EQ(coinsWon.Text(), "0");
    EXPECT_EQ(xpWon.Text(), "0");
    scene.driver.RunFor(0.6);
    EXPECT_EQ(coinsWon.Text(), "900");
    EXPECT_EQ(xpWon.Text(), "60");
    scene.driver.RunFor(0.6);
    // Won coins are written without a thousands separator, unlike the balance labels.
    EXPECT_EQ(coinsWon.Text(), "1800");
    EXPECT_EQ(xpWon.Text(), "120");
}

TEST_F(UserInfoLoaderTest, TheResignPopupShowsWhatResigningNowCosts)
{
    StartMatch();
    controller.resign = scene.MakePopup("resign");
    ui::Popup& other = scene.MakePopup("RateDialog");
    controller.tracker = std::make_unique<GamePlayTracker>(controller.Handle());
    // The opponent has borne off and the user has not: a resignation now loses a gammon.
    controller.position.checkers[match::Board::PLAYER_OPPONENT][match::Board::BEAR_OFF] = 3;
    // With the 3 borne off this makes the opponent's 15 checkers; the user's 15 all stand on one
    // point, none borne off.
    controller.position.checkers[match::Board::PLAYER_OPPONENT][2] = 12;
    controller.position.checkers[match::Board::PLAYER_USER][10] = 15;
    ui::Label& forfeit = MakeLabel("Forfeit", "?");
    MakeLoader([&](UserInfoLoader& info) { info.resignForfeitText = forfeit; });

    // Two events that must be ignored: a showing from another popup, and a hiding (2) of the right
    // one. The amount is worked out when the resign popup itself is shown (1).
    Events::ariseHandlers<Events::ANIMATION_EVENT>(&other, 1);
    Events::ariseHandlers<Events::ANIMATION_EVENT>(controller.resign.Get(), 2);
    EXPECT_EQ(forfeit.Text(), "?");
    Events::ariseHandlers<Events::ANIMATION_EVENT>(controller.resign.Get(), 1);
    // A gammon costs twice the stake, written as a negative number: a stake of 100 would read
    // -200.
    EXPECT_EQ(forfeit.Text(), std::to_string(-controller.cube->coinsOnBet * 2));
    // Detaches the tracker while the controller whose handle it was built with still exists.
    controller.tracker->Detach();
}

TEST_F(UserInfoLoaderTest, GemsGainedAndTheOpponentsUpdatesReachTheirLabels)
{
    StartMatch();
    ui::Label& gained = MakeLabel("Gained");
    ui::Label& opponentName = MakeLabel("OpponentName");
    ui::Image& opponentDice = MakeImage("OpponentDice");
    MakeLoader([&](UserInfoLoader& info) {
        info.gainedGemsDuringGameTexts = { gained };
        info.opponentNameTexts = { opponentName };
        info.opponentDefaultDiceImages = { opponentDice };
    });
    // The gain has its own label and a plus sign; it comes from the event's number, not from the
    // gem balance.
    Events::ariseHandlers<Events::GEMS_GAINED>(nullptr, 3);
    EXPECT_EQ(gained.Text(), "+3");
    EXPECT_EQ(opponentName.Text(), "Bora");
    scene.match->profile->Name = "Bora2";
    // The opponent's profile change arrives through the remote handlers, unlike the other events
    // here. GAME_STARTS carries no profile, so there the loader reads the match's again.
    Events::ariseRemoteHandlers<Events::O_PROFILE_UPDATED>(nullptr, scene.match->profile);
    EXPECT_EQ(opponentName.Text(), "Bora2");
    scene.match->profile->Name = "Bora3";
    Events::ariseHandlers<Events::GAME_STARTS>(nullptr);
    EXPECT_EQ(opponentName.Text(), "Bora3");
}

TEST_F(UserInfoLoaderTest, WithoutAProfileOrMatchNothingIsTouched)
{
    // Without a profile the userCountryCode hook must not be called, so no flag image is bound
    // here.
    scene.profile.reset();
    ui::Label& name = MakeLabel("Name", "-");
    ui::Label& opponentName = MakeLabel("OpponentName", "-");
    MakeLoader([&](UserInfoLoader& info) {
        // The empty second entry stands for a slot that nothing was bound to.
        info.userNameTexts = { name, {} };
        info.opponentNameTexts = { opponentName };
    });
    Events::ariseHandlers<Events::LEVEL_UP>(nullptr, 3);
    Events::ariseHandlers<Events::GAME_FOUND>(nullptr);
    EXPECT_EQ(name.Text(), "-");
    EXPECT_EQ(opponentName.Text(), "-");
}

TEST(InfoLoaderTest, PutsTheUsersFlagOnItsImageOnly)
{
    MatchTestScene scene;
    // This test does not use the fixture, so it sets the hook itself and clears it at the end.
    Backgammon::userCountryCode = [] { return std::string("GB"); };
    ui::Canvas& canvas = ui::Canvas::CreateIfNotFound("GameCanvas", 10);
    ui::Image& mine = ui::UiFactory::CreateImage(canvas.Object(), "Mine", { 0, 0, 72, 54 }, {});
    ui::Image& theirs = ui::UiFactory::CreateImage(canvas.Object(), "Theirs", { 0, 0, 72, 54 }, {});
    auto& user = canvas.Object().AddComponent<InfoLoader>();
    user.flagImage = mine;
    auto& opponent = canvas.Object().AddComponent<InfoLoader>();
    // The country is known to both loaders; this flag alone keeps the user's picture off the
    // opponent's image.
    opponent.isOpponent = true;
    opponent.flagImage = theirs;
    scene.driver.RunFrames(1);
    EXPECT_EQ(ArtName(mine.GetSprite()), "Images/flags/flags_iso/128/GB");
    EXPECT_FALSE(theirs.GetSprite());
    Backgammon::userCountryCode = nullptr;
}

} // namespace
