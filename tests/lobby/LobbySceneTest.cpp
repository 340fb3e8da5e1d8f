// The lobby scene on a signed-in client: the board page and its cards, a tap
// handed to match-making, the settings and their persistence, the language
// switch and its right-to-left layout, the back button and the no-network panel.
#include "LobbyFixture.h"

#include "core/Constants.h"
#include "core/DatabaseEntities/Board.h"
#include "core/Events.h"
#include "platform/ui/core/Image.h"

namespace lobby::testing {
namespace {

using LobbySceneTest = LobbyFixture;

// Server boards b-01 to b-06 exist before the lobby opens, yet the cards end at b-05 and no second
// page is made.
TEST_F(LobbySceneTest, SixBoardsMakeOnePageOfFiveCards)
{
    const auto cards = Cards();
    ASSERT_EQ(cards.size(), 5u);
    EXPECT_EQ(cards[0]->Board_->ID, "b-01");
    EXPECT_EQ(cards[4]->Board_->ID, "b-05");
    EXPECT_NE(engine::SceneObject::Find("LobbyCanvas/BoardPages/Content/page 1"), nullptr);
    EXPECT_EQ(engine::SceneObject::Find("LobbyCanvas/BoardPages/Content/page 2"), nullptr);
    driver->RunFor(0.1);
    EXPECT_EQ(FindComponent<ui::Label>("LobbyCanvas/BoardPages/Content/page 1/b-01/Title").Text(), "Beginner");
    // The price is shortened for display: Master is set up with 10000 and its card reads 10K.
    EXPECT_EQ(FindComponent<ui::Label>("LobbyCanvas/BoardPages/Content/page 1/b-04/Price").Text(), "Price: 10K");
    // A new player reaches the two boards of level 0; the rest show their lock.
    EXPECT_TRUE(cards[0]->isActive);
    // Card 2 is b-03, set up with level 5, which a new player has not reached.
    EXPECT_FALSE(cards[2]->isActive);
    EXPECT_TRUE(cards[2]->LockPanel->IsActiveSelf());
}

TEST_F(LobbySceneTest, FirstVisitLightsTheReachableBoardsAndIsReadyAfterFourSeconds)
{
    EventLog events;
    const auto& lights = Lobby().lobbyImages;
    EXPECT_FLOAT_EQ(lights[0]->GetColor().a, 0.0f);
    // The condition never holds, so the pump runs for its whole 2.4 seconds, long enough for the
    // lights of the reachable boards to reach full alpha.
    Pump([] { return false; }, 2.4);
    EXPECT_FLOAT_EQ(lights[0]->GetColor().a, 1.0f);
    EXPECT_FLOAT_EQ(lights[1]->GetColor().a, 1.0f);
    EXPECT_FLOAT_EQ(lights[2]->GetColor().a, 0.0f) << "a locked board stays dark";
    EXPECT_TRUE(Constants::IsLightAnimated("b-01"));
    // The two counts bracket the four seconds: none after 2.4 seconds, exactly one after 2.4 + 2.0
    // = 4.4.
    EXPECT_EQ(events.Count(Events::LOBBY_READY), 0);
    PumpFor(2.0);
    EXPECT_EQ(events.Count(Events::LOBBY_READY), 1);

    // The next visit shows the lights at once.
    RestartLobby();
    // The restart loads the scene again, so the image is fetched through Lobby() once more; lights
    // refers to the earlier scene's member. OpenLobby runs only two frames after the scene
    // appears, too few for a fade, so full alpha here means the light was not animated again.
    EXPECT_FLOAT_EQ(Lobby().lobbyImages[0]->GetColor().a, 1.0f);
}

TEST_F(LobbySceneTest, ATapOnACardSelectsItsBoardAndAsksMatchMakingForAGame)
{
    std::vector<std::string> asked;
    // The hook holds a reference to the local list and stays set until the fixture's destructor
    // closes the lobby and resets the hooks.
    LobbyHooks::findGame = [&](const std::shared_ptr<DatabaseEntities::Board>& board, engine::Handle<ui::Popup> unlock) {
        asked.push_back(board->ID);
        EXPECT_TRUE(unlock);
    };
    Tap("LobbyCanvas/BoardPages/Content/page 1/b-01");
    // Comparing the whole list also proves that one tap, a press and a release with frames run
    // after each, asks for a game only once.
    ASSERT_EQ(asked, std::vector<std::string>{ "b-01" });
    ASSERT_TRUE(account->selectedBoard);
    EXPECT_EQ(account->selectedBoard->ID, "b-01");
}

TEST_F(LobbySceneTest, TheInfoButtonShowsTheBoardsFigures)
{
    // Board b-03 is locked for this player, so this also shows that a lock does not block the info
    // button.
    Tap("LobbyCanvas/BoardPages/Content/page 1/b-03/InfoButton");
    driver->RunFor(0.5);
    ui::Popup& info = PopupAt("BackgammonInfoPanel");
    EXPECT_TRUE(info.IsVisible());
    EXPECT_EQ(FindComponent<ui::Label>("LobbyPopupsCanvas/BackgammonInfoPanel/BoardName").Text(), "Pro");
    EXPECT_EQ(FindComponent<ui::Label>("LobbyPopupsCanvas/BackgammonInfoPanel/MaxDoubleValue").Text(), "64");
    EXPECT_EQ(FindComponent<ui::Label>("LobbyPopupsCanvas/BackgammonInfoPanel/MoveTimeValue").Text(), "15");
}

// One row of the toggle test: an empty stored means the key is absent, shownOn is the image
// expected before the toggle, and afterToggle is the value expected in the preferences after it.
struct SettingCase {
    const char* key;
    std::optional<int> stored;
    bool shownOn;
    int afterToggle;
};

TEST_F(LobbySceneTest, TogglesShowTheStoredSettingAndStoreTheOtherOne)
{
    // The defaults differ: without a key, music shows off and sound shows on. A sound value of 5
    // counts as off, so toggling it stores 1.
    const SettingCase cases[] = {
        { "sets-music", std::nullopt, false, 1 },
        { "sets-music", 1, true, 0 },
        { "sets-sound", std::nullopt, true, 0 },
        { "sets-sound", 5, false, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.stored ? std::to_string(*c.stored) : "absent"));
        if (c.stored) {
            AppPreferences::SetInt(c.key, *c.stored);
        } else {
            AppPreferences::DeleteKey(c.key);
        }
        // The preference was changed directly, behind the lobby's back, so the images must be
        // refreshed before they are compared.
        Lobby().RefreshUiData(false);
        const bool music = std::string(c.key) == "sets-music";
        const ui::Image& image = music ? *Lobby().MusicToggleImage : *Lobby().SoundEffectToggleImage;
        EXPECT_EQ(image.GetSprite().texture, (c.shownOn ? Lobby().SettingsOnImage : Lobby().SettingsOffImage).texture);
        // A new log for each row keeps an event from the previous toggle from satisfying the check
        // below.
        EventLog events;
        if (music) {
            Lobby().ToggleSettingsMusic();
        } else {
            Lobby().ToggleSettingsSoundEffect();
        }
        // The fallback of -1 matches no expected value, so a toggle that stored nothing fails.
        EXPECT_EQ(AppPreferences::GetInt(c.key, -1), c.afterToggle);
        EXPECT_EQ(events.Last<Events::SETTINGS_CHANGED>(), c.key);
    }
}

TEST_F(LobbySceneTest, SettingsAndLanguageSurviveARestart)
{
    PopupAt("SettingsPanel").Show();
    driver->RunFor(0.5);
    Tap("LobbyPopupsCanvas/SettingsPanel/MusicToggle");
    Tap("LobbyPopupsCanvas/SettingsPanel/LanguageGerman");
    EXPECT_EQ(ui::Localization::Shared().CurrentLanguage(), "German");
    // Localization is shared and outlives the client, so it is put back to English first; German
    // after the restart can then only come from the stored setting.
    ui::Localization::Shared().SetCurrentLanguage("English");
    RestartLobby();
    EXPECT_EQ(ui::Localization::Shared().CurrentLanguage(), "German");
    EXPECT_EQ(AppPreferences::GetInt("sets-music", 0), 1);
    EXPECT_EQ(Lobby().MusicToggleImage->GetSprite().texture, Lobby().SettingsOnImage.texture);
    EXPECT_EQ(Lobby().selectedLanguageText->Text(), "German");
    EXPECT_EQ(Lobby().LanguageTexts[6]->GetColor(), Lobby().LanguageTextColorSelected);
    EXPECT_EQ(Lobby().LanguageTexts[0]->GetColor(), Lobby().LanguageTextColorNormal);
}

TEST_F(LobbySceneTest, AnUnknownLanguageChangesNothing)
{
    EventLog events;
    Lobby().ChangeLanguage("Klingon");
    EXPECT_EQ(events.Count(Events::SETTINGS_CHANGED), 0);
    EXPECT_FALSE(AppPreferences::HasKey("sets-language"));
    EXPECT_EQ(ui::Localization::Shared().CurrentLanguage(), "English");
}

TEST_F(LobbySceneTest, ArabicLaysTheLobbyOutRightToLeftAndEnglishBringsItBack)
{
    // The gems and the title are held by reference across both switches, so the test relies on the
    // same objects being laid out again, not rebuilt.
    ui::RectTransform& gems = ui::RectTransform::Of(Find("LobbyCanvas/Gems"));
    ui::Label& title = FindComponent<ui::Label>("LobbyCanvas/BoardPages/Content/page 1/b-01/Title");
    const float leftX = gems.ScreenRect().x;
    ASSERT_LT(leftX, 100.0f);
    Lobby().ChangeLanguage("Arabic");
    driver->RunFrames(1);
    EXPECT_GT(gems.ScreenRect().x, 700.0f) << "the gems move to the right edge";
    EXPECT_EQ(title.GetSettings().horizontal, ui::HorizontalAlign::Right);
    EXPECT_EQ(FindComponent<ui::Label>("LobbyPopupsCanvas/SettingsPanel/Music").Text(),
        ui::Localization::Shared().Translate("Music"));
    Lobby().ChangeLanguage("English");
    driver->RunFrames(1);
    EXPECT_FLOAT_EQ(gems.ScreenRect().x, leftX);
    EXPECT_EQ(title.GetSettings().horizontal, ui::HorizontalAlign::Left);
}

TEST_F(LobbySceneTest, TheBackKeyAsksBeforeQuittingUnlessAPopupIsOpen)
{
    PopupAt("SettingsPanel").Show();
    driver->RunFor(0.5);
    PressKey("Escape");
    driver->RunFor(0.5);
    EXPECT_FALSE(PopupAt("ExitDialog").IsOnShow()) << "the key closes the open popup instead";
    PressKey("Escape");
    driver->RunFor(0.5);
    ASSERT_TRUE(PopupAt("ExitDialog").IsVisible());
    Tap("LobbyPopupsCanvas/ExitDialog/NoButton");
    driver->RunFor(0.5);
    EXPECT_FALSE(driver->GetEngine().IsQuitRequested());
    // This also shows that NoButton closed the dialog: had it stayed open, the key would close it
    // and YesButton could not be tapped.
    PressKey("Escape");
    driver->RunFor(0.5);
    Tap("LobbyPopupsCanvas/ExitDialog/YesButton");
    EXPECT_TRUE(driver->GetEngine().IsQuitRequested());
}

TEST_F(LobbySceneTest, ALostConnectionShowsTheNoNetworkPanelUntilItComesBack)
{
    ui::Popup& panel = PopupAt("NoNetworkPanel");
    // Reporting a network that was never lost must not bring up the panel.
    Events::ariseHandlers<Events::NETWORK_AVAILABILITY_CHANGED>(nullptr, true);
    driver->RunFor(0.5);
    EXPECT_TRUE(panel.IsHidden());
    Events::ariseHandlers<Events::NETWORK_AVAILABILITY_CHANGED>(nullptr, false);
    // Half of the lobby's delay of 0.1 seconds, so the panel must still be hidden.
    driver->RunFor(0.05);
    EXPECT_TRUE(panel.IsHidden()) << "the lobby acts a tenth of a second later";
    driver->RunFor(0.5);
    EXPECT_TRUE(panel.IsVisible());
    Events::ariseHandlers<Events::NETWORK_AVAILABILITY_CHANGED>(nullptr, true);
    driver->RunFor(0.5);
    EXPECT_TRUE(panel.IsHidden());
}

TEST_F(LobbySceneTest, TheFirstStartEndsTheFirstRunWipeOnce)
{
    // The fixture's constructor has already started the client and opened the lobby, so the body
    // only reads the result. The fallback of 0 makes a missing key fail.
    EXPECT_EQ(AppPreferences::GetInt("cache-deleted", 0), 1);
}

} // namespace
} // namespace lobby::testing
