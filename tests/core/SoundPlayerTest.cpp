// The sound player on the recording audio output: which clip each event and
// popup animation plays or stops, the looping timers, the opening roll, the
// music and effect settings, the clip cache and the button click sound.
#include "core/SoundPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/AppPreferences.h"
#include "core/CoreHooks.h"
#include "core/Events.h"
#include "core/GameSoundNames.h"
#include "core/Logger.h"
#include "core/RoutineStartHandler.h"
#include "core/UISoundHandler.h"
#include "platform/audio/AudioSourceComponent.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Haptics.h"
#include "platform/audio/headless/HeadlessAudioOutput.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/popup/Drawer.h"
#include "platform/ui/popup/Popup.h"

namespace {

using Turn = CoreHooks::MatchTurn;

// Raises game events and popup animations on the bus and checks which clips the shared SoundPlayer
// starts or stops. The headless output records the name of every started clip, and Played hands
// over that record and empties it, so each check sees what happened since the previous one. Loops
// run on a single timers source, music has its own source, and other effects play as one-shots.
// The match state reaches the player through CoreHooks, which the fixture answers from its own
// members.
class SoundPlayerTest : public ::testing::Test {
protected:
    SoundPlayerTest()
        : ui(ui::UiSystem::Install(renderer))
        , audioSystem(std::make_unique<audio::HeadlessAudioOutput>())
        , output(static_cast<audio::HeadlessAudioOutput&>(audioSystem.Output()))
    {
        driver.Scenes().Register("SplashScene", 0, nullptr);
        driver.Scenes().Register("MainScene", 1, nullptr);
        driver.Scenes().Register("GamePlayScene", 2, nullptr);
        // Popup sounds depend on the scene, and a test that loads no other scene runs in this one.
        driver.Scenes().Load("GamePlayScene");
        auto& game = engine::SceneObject::Create("Game");
        game.MarkPersistent();
        // Publishes the routine launcher in Events, and the persistent object keeps it available
        // through the scene loads in the tests.
        game.AddComponent<RoutineStartHandler>();
        // Both hooks read the fixture's members at each call, so a test can change the turn or the
        // popups while the player is running.
        CoreHooks::currentMatchTurn = [this] { return turn; };
        CoreHooks::gameScenePopups = [this] { return controllerPopups; };
        // The impact count is shared between tests, so it has to start from zero here.
        audio::Haptics::Reset();
    }
    ~SoundPlayerTest() override
    {
        // The player is shared and would outlive the fixture, so it is released while the audio
        // system and the hooks it uses still exist. Members are destroyed only after this body has
        // run.
        SoundPlayer::Release();
        CoreHooks::Reset();
    }

    // Also used for its side effect: after a Release, the next call creates a new player, which
    // reads the stored settings and starts listening.
    SoundPlayer& Player() { return SoundPlayer::instance(); }
    audio::AudioSource& Timers() { return Player().timersPlayer->Source(); }
    audio::AudioSource& Music() { return Player().musicPlayer->Source(); }
    // The clips started since the last call.
    std::vector<std::string> Played()
    {
        // Clearing after reading is what makes two calls in a row return separate lists. A call
        // can therefore also serve to discard earlier clips.
        auto started = output.Started();
        output.Clear();
        return started;
    }
    ui::Popup& MakePopup(const std::string& name)
    {
        // The canvas is created by the first popup and shared by later ones while it exists.
        ui::Canvas& canvas = ui::Canvas::CreateIfNotFound("PopupCanvas", 100);
        return ui::UiFactory::CreateObject(canvas.Object(), name, { 140, 600, 800, 600 })
            .AddComponent<ui::Popup>();
    }
    void Animate(ui::Popup& popup, ui::PopupAction action)
    {
        // Raises the bus event alone, without showing or hiding the popup, so no animation has to
        // be waited for.
        Events::ariseHandlers<Events::BASE_POPUP_ANIMATION_EVENT>(&popup, static_cast<int>(action));
    }

    // The order of these members matters: the interface is installed with the renderer, and output
    // refers to an object owned by audioSystem, so each must be declared after what it needs.
    engine::TestDriver driver;
    render::HeadlessRenderer renderer;
    ui::UiSystem& ui;
    audio::AudioSystem audioSystem;
    audio::HeadlessAudioOutput& output;
    // An empty value means that no match is running.
    std::optional<Turn> turn;
    std::optional<CoreHooks::GameScenePopups> controllerPopups;
};

using Strings = std::vector<std::string>;

TEST_F(SoundPlayerTest, EachEventPlaysItsClip)
{
    struct Row {
        const char* what;
        std::optional<Turn> turn;
        std::function<void()> raise;
        Strings played;
    };
    const std::optional<Turn> none;
    // The first flag says whether the turn has been decided, the second whether it is the player's
    // own. Before the opening roll is settled both are false.
    const Turn myTurn{ true, true };
    const Turn theirTurn{ true, false };
    const Turn opening{ false, false };
    const std::vector<Row> rows = {
        { "double XP", none, [] { Events::ariseHandlers<Events::COLLECT_DOUBLE_XP>(nullptr, 40); },
            { "xp" } },
        { "ad reward", none, [] { Events::ariseHandlers<Events::COLLECT_AD_REWARD>(nullptr, 100); },
            { "coin" } },
        { "free coins", none, [] { Events::ariseHandlers<Events::FREE_COIN_COLLECTED>(nullptr, 100); },
            { "coin" } },
        { "reward", none, [] { Events::ariseHandlers<Events::COLLECT_REWARD>(nullptr, 100); }, { "coin" } },
        { "drag starts", none,
            [] {
                // The cast gives the null the exact pointer type that goes with the event, as a
                // bare null pointer has none.
                Events::ariseHandlers<Events::CHECKER_DRAG_STARTS>(
                    nullptr, static_cast<DragHandler*>(nullptr));
            },
            { "checker_move_1" } },
        { "own bubble", none, [] { Events::ariseHandlers<Events::SHOWING_OUT_BUBBLE>(nullptr); },
            { "chat_buble" } },
        { "opponent found", none, [] { Events::ariseHandlers<Events::GAME_FOUND>(nullptr); },
            { "opponent_found" } },
        { "refused drag, my turn", myTurn,
            [] { Events::ariseHandlers<Events::DRAG_ATTEMPT_RESPONSE>(nullptr, false); }, { "no_moves" } },
        { "refused drag, their turn", theirTurn,
            [] { Events::ariseHandlers<Events::DRAG_ATTEMPT_RESPONSE>(nullptr, false); }, {} },
        { "refused drag, no match", none,
            [] { Events::ariseHandlers<Events::DRAG_ATTEMPT_RESPONSE>(nullptr, false); }, {} },
        { "accepted drag", myTurn,
            [] { Events::ariseHandlers<Events::DRAG_ATTEMPT_RESPONSE>(nullptr, true); }, {} },
        { "roll, turn decided", myTurn,
            [] {
                // With the turn decided this is an ordinary roll. The same event plays another
                // clip in the opening and none without a match.
                Events::ariseHandlers<Events::DICE_ROLL_STARTED>(nullptr, { 3, 5 });
            },
            { "dice_roll_01" } },
        { "opening roll", opening,
            [] {
                Events::ariseHandlers<Events::DICE_ROLL_STARTED>(nullptr, { 3, 5 });
            },
            { "dice_roll_start" } },
        { "roll without a match", none,
            [] {
                Events::ariseHandlers<Events::DICE_ROLL_STARTED>(nullptr, { 3, 5 });
            },
            {} },
        { "opponent's emoji", none,
            [] { Events::ariseRemoteHandlers<Events::O_EMOJI_RECEIVED>(nullptr, "e-01"); },
            { "chat_buble" } },
        { "opponent's move", none,
            [] { Events::ariseRemoteHandlers<Events::O_CHECKER_MOVED>(nullptr, RemoteSide::RemoteMove{}); },
            { "checker_move_1" } },
        { "opponent doubles", none,
            [] { Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFERED>(nullptr, std::int64_t{ 1 }); },
            { "double_timer" } },
        { "an event without a sound", myTurn, [] { Events::ariseHandlers<Events::ROLL_CLICKED>(nullptr); },
            {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new player for each row keeps state such as firstRoll from reaching the next one. The
        // turn is set before the player is created, and the output is cleared after it, so only
        // clips caused by the raised event are compared.
        SoundPlayer::Release();
        turn = row.turn;
        Player();
        output.Clear();
        row.raise();
        EXPECT_EQ(Played(), row.played);
    }
    // The count covers all the rows together, so one impact means that no other event in the table
    // gave any.
    EXPECT_EQ(audio::Haptics::Impacts(), 1) << "the opponent found gives a haptic impact";
}

TEST_F(SoundPlayerTest, OnlyTheFourTimerClipsLoopAndEachReplacesTheLast)
{
    Player().PlaySound(GameSoundNames::COLLECT_DOUBLE_XP);
    EXPECT_FALSE(Timers().IsPlaying());
    // A clip outside the repeating list plays as a one-shot and leaves the timers source idle.
    EXPECT_EQ(audioSystem.OneShotsPlaying(), 1U);
    for (const std::string_view clip : SoundPlayer::REPEATING_CLIPS) {
        SCOPED_TRACE(clip);
        Player().PlaySound(clip);
        EXPECT_TRUE(Timers().IsPlaying());
        EXPECT_TRUE(Timers().Loop());
        // The source is not stopped between the clips, so a changed name shows that the new loop
        // took the place of the previous one.
        EXPECT_EQ(Timers().ClipName(), clip);
    }
    // Five seconds are enough for the one-shot from the start of the test to run out, while the
    // loop goes on.
    driver.RunFor(5.0);
    EXPECT_TRUE(Timers().IsPlaying()) << "a loop plays until it is stopped";
    EXPECT_EQ(audioSystem.OneShotsPlaying(), 0U);
}

TEST_F(SoundPlayerTest, TheFindGameLoopStopsWhenTheSearchEnds)
{
    ui::Popup& dialog = MakePopup("FindGameDialog");
    Player();
    const std::vector<std::function<void()>> endings = {
        [] { Events::ariseHandlers<Events::GAME_FOUND>(nullptr); },
        [] { Events::ariseHandlers<Events::FIND_GAME_ERROR>(nullptr); },
        [] { Events::ariseHandlers<Events::CANCEL_FIND_GAME_CLICKED>(nullptr); },
    };
    for (std::size_t i = 0; i < endings.size(); ++i) {
        SCOPED_TRACE(i);
        Animate(dialog, ui::PopupAction::Show);
        // This read also empties the record, so the check after the ending sees only what that
        // ending started.
        EXPECT_EQ(Played(), Strings{ "find_game" });
        ASSERT_TRUE(Timers().IsPlaying());
        endings[i]();
        EXPECT_FALSE(Timers().IsPlaying());
        // The first ending is the found game, which has a clip of its own. An error or a cancel
        // just ends the loop in silence.
        EXPECT_EQ(Played(), i == 0 ? Strings{ "opponent_found" } : Strings{});
    }

    Animate(dialog, ui::PopupAction::Show);
    // The countdown takes over the timers source from the search loop, so the cancel finds a
    // different clip there and must not stop it.
    Player().PlaySound(GameSoundNames::DOUBLE_COUNT_DOWN);
    Events::ariseHandlers<Events::CANCEL_FIND_GAME_CLICKED>(nullptr);
    EXPECT_TRUE(Timers().IsPlaying()) << "a cancel leaves another loop alone";
}

TEST_F(SoundPlayerTest, EachStopEndsOnlyItsOwnLoop)
{
    struct Row {
        const char* what;
        std::string_view looping;
        std::function<void()> stop;
        bool stops;
    };
    // Pairs each event with a loop it should end or leave running. The false rows matter as much
    // as the true ones: a handler that stopped whatever was playing would pass without them.
    const std::vector<Row> rows = {
        { "action time over", "timer_action",
            [] { Events::ariseHandlers<Events::ACTION_TIME_FINISHED>(nullptr); }, true },
        { "action time over, double timer", "double_timer",
            [] { Events::ariseHandlers<Events::ACTION_TIME_FINISHED>(nullptr); }, false },
        { "accept", "double_timer",
            [] { Events::ariseHandlers<Events::DOUBLE_OFFER_ACCEPT_CLICKED>(nullptr); }, true },
        { "reject", "double_timer",
            [] { Events::ariseHandlers<Events::DOUBLE_OFFER_REJECT_CLICKED>(nullptr); }, true },
        { "redouble", "double_timer",
            [] { Events::ariseHandlers<Events::DOUBLE_OFFER_REDOUBLE_CLICKED>(nullptr); }, true },
        { "accept, global timer", "timer_global",
            [] { Events::ariseHandlers<Events::DOUBLE_OFFER_ACCEPT_CLICKED>(nullptr); }, false },
        { "opponent answers", "double_timer",
            [] { Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFER_RESPONSE>(nullptr, 1); }, true },
        { "opponent answers, action timer", "timer_action",
            [] { Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFER_RESPONSE>(nullptr, 1); }, false },
        { "done", "timer_global", [] { Events::ariseHandlers<Events::DONE_CLICKED>(nullptr, {}); }, true },
        { "result", "double_timer",
            [] { Events::ariseHandlers<Events::GAME_RESULT>(nullptr, std::shared_ptr<MatchResult>()); },
            true },
        { "direct stop of the action timer", "double_timer",
            [] { SoundPlayer::instance().StopTimerIfSoundIs(GameSoundNames::ACTION_TIME_10_SECONDS); },
            false },
        { "direct stop of the double timer", "double_timer",
            [] { SoundPlayer::instance().StopTimerIfSoundIs(GameSoundNames::DOUBLE_COUNT_DOWN); }, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Starting the row's loop also replaces one that the previous row left running, so the
        // rows do not need any cleaning up.
        Player().PlaySound(row.looping);
        ASSERT_TRUE(Timers().IsPlaying());
        row.stop();
        EXPECT_EQ(Timers().IsPlaying(), !row.stops);
        // A stopped source keeps the name of its clip, so the name alone does not tell whether a
        // loop is running.
        EXPECT_EQ(Timers().ClipName(), row.looping);
    }
}

TEST_F(SoundPlayerTest, PopupsSoundByTheirSceneAndName)
{
    struct Row {
        const char* popup;
        const char* scene;
        ui::PopupAction action;
        Strings played;
    };
    const auto show = ui::PopupAction::Show;
    const auto hide = ui::PopupAction::Hide;
    // In the main and splash scenes a shown popup plays the general opening sound, apart from the
    // search dialog with its loop. In the game scene the popup decides: some have their own clip,
    // and some are silent. Hiding is silent too, except for reroll, which sounds when it goes and
    // not when it appears.
    const std::vector<Row> rows = {
        { "SettingsDialog", "MainScene", show, { "popup_open" } },
        { "NoInternetDialog", "SplashScene", show, { "popup_open" } },
        { "SettingsDialog", "MainScene", hide, {} },
        { "FindGameDialog", "MainScene", show, { "find_game" } },
        { "NotEnoughMoneyDialog", "GamePlayScene", show, { "popup_open" } },
        { "videos_not_available", "GamePlayScene", show, { "popup_open" } },
        { "resign", "GamePlayScene", show, { "popup_open" } },
        { "gemBonusPopup", "GamePlayScene", show, { "gem_bonus" } },
        { "levelUpPopup", "GamePlayScene", show, { "level_up" } },
        { "winner", "GamePlayScene", show, { "win" } },
        { "game-over", "GamePlayScene", show, { "lose" } },
        { "accept_double", "GamePlayScene", show, { "double_offer" } },
        { "winner", "GamePlayScene", hide, {} },
        { "reroll", "GamePlayScene", show, {} },
        { "reroll", "GamePlayScene", hide, { "dice_roll_start" } },
        { "MoveUnavailablePopup", "GamePlayScene", show, {} },
    };
    // One player serves all the rows, so it also has to keep working through every scene load
    // below.
    Player();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.popup) + " in " + row.scene);
        // The scene is loaded before the popup is made, because a popup created earlier would
        // belong to the scene being left.
        driver.Scenes().Load(row.scene);
        ui::Popup& popup = MakePopup(row.popup);
        const std::string name = row.popup;
        // The two controller popups are given by handle, and a row with any other name leaves both
        // handles empty. The hook still returns a value then, as it would while a controller
        // exists.
        controllerPopups
            = CoreHooks::GameScenePopups{ name == "gemBonusPopup" ? popup.GetHandle<ui::Popup>() : nullptr,
                  name == "levelUpPopup" ? popup.GetHandle<ui::Popup>() : nullptr };
        output.Clear();
        Animate(popup, row.action);
        EXPECT_EQ(Played(), row.played);
        // Ends the search loop started by the FindGameDialog row so that it does not run on into
        // later rows.
        Timers().Stop();
    }
}

TEST_F(SoundPlayerTest, AControllerPopupSoundsOnlyWhileTheControllerExists)
{
    ui::Popup& levelUp = MakePopup("levelUpPopup");
    Player();
    Animate(levelUp, ui::PopupAction::Show);
    // Without a controller the popup is silent even though its name is the expected one, so the
    // name alone is not enough.
    EXPECT_TRUE(Played().empty());
    // Only the second handle is filled, the one for the level-up popup.
    controllerPopups = CoreHooks::GameScenePopups{ {}, levelUp };
    Animate(levelUp, ui::PopupAction::Show);
    EXPECT_EQ(Played(), Strings{ "level_up" });
}

TEST_F(SoundPlayerTest, APopupShownThroughTheToolkitSoundsAsItStartsShowing)
{
    driver.Scenes().Load("MainScene");
    Player();
    // The account relays the toolkit's popup callback to the bus.
    ui.GetPopups().SetPopupCallback([](ui::Popup& popup, ui::PopupAction action) {
        Events::ariseHandlers<Events::BASE_POPUP_ANIMATION_EVENT>(&popup, static_cast<int>(action));
    });
    ui::Popup& dialog = MakePopup("RateDialog");
    dialog.Show();
    // No frame has run since Show, so the sound belongs to the start of the animation and not to
    // its end.
    EXPECT_EQ(Played(), Strings{ "popup_open" });
    // Gives the showing animation time to finish before the popup is hidden.
    driver.RunFor(1.0);
    dialog.Hide();
    driver.RunFor(1.0);
    EXPECT_TRUE(Played().empty());
    // Takes the relay away again so that no later popup is passed on to the bus through it.
    ui.GetPopups().SetPopupCallback(nullptr);
}

TEST_F(SoundPlayerTest, OpeningTheLeftDrawerSoundsLikeAPopup)
{
    Player();
    ui::Canvas& canvas = ui::Canvas::CreateIfNotFound("LobbyCanvas", 10);
    // The two drawers differ in name and position, and the name is what marks this one as the left
    // drawer.
    auto& left = ui::UiFactory::CreateObject(canvas.Object(), "Drawer - Left", { 0, 0, 700, 1920 })
                     .AddComponent<ui::Drawer>();
    auto& other = ui::UiFactory::CreateObject(canvas.Object(), "Drawer - Right", { 380, 0, 700, 1920 })
                      .AddComponent<ui::Drawer>();
    left.Open();
    EXPECT_EQ(Played(), Strings{ "popup_open" });
    driver.RunFor(1.0);
    // Closing the left drawer and opening the other one are checked together, since both have to
    // be silent.
    left.Close();
    other.Open();
    driver.RunFor(1.0);
    EXPECT_TRUE(Played().empty());
}

TEST_F(SoundPlayerTest, ATiedOpeningPlaysTheOpeningSoundOnceAndTheRerollWhenItsPopupHides)
{
    turn = Turn{ false, false };
    ui::Popup& reroll = MakePopup("reroll");
    Player();
    // A tie of 4 and 4 plays the opening sound and uses up firstRoll. Showing the reroll popup
    // adds nothing, hiding it plays the sound a second time, and the following roll of 2 and 5 is
    // silent. That makes two clips for the four events.
    Events::ariseHandlers<Events::DICE_ROLL_STARTED>(nullptr, { 4, 4 });
    Animate(reroll, ui::PopupAction::Show);
    Animate(reroll, ui::PopupAction::Hide);
    Events::ariseHandlers<Events::DICE_ROLL_STARTED>(nullptr, { 2, 5 });
    EXPECT_EQ(Played(), (Strings{ "dice_roll_start", "dice_roll_start" }));
    EXPECT_FALSE(Player().firstRoll);

    // Once the turn is decided, rolls use the ordinary clip whatever firstRoll says.
    turn = Turn{ true, true };
    Events::ariseHandlers<Events::DICE_ROLL_STARTED>(nullptr, { 6, 1 });
    EXPECT_EQ(Played(), Strings{ "dice_roll_01" });
}

TEST_F(SoundPlayerTest, TheNextMatchOpensWithItsSoundAfterAResultOrAMatchLeftWithoutOne)
{
    turn = Turn{ false, false };
    Player();
    const std::vector<std::function<void()>> nextMatch = {
        [] { Events::ariseHandlers<Events::GAME_RESULT>(nullptr, std::shared_ptr<MatchResult>()); },
        [] { Events::ariseHandlers<Events::GAME_STARTS>(nullptr); },
    };
    // Each pass opens a match, checks that a second opening roll is silent, and then raises one of
    // the two events that lead to the next match. The sound at the start of the second pass proves
    // that the result worked.
    for (std::size_t i = 0; i < nextMatch.size(); ++i) {
        SCOPED_TRACE(i);
        Events::ariseHandlers<Events::DICE_ROLL_STARTED>(nullptr, { 2, 5 });
        EXPECT_EQ(Played(), Strings{ "dice_roll_start" });
        Events::ariseHandlers<Events::DICE_ROLL_STARTED>(nullptr, { 2, 5 });
        EXPECT_TRUE(Played().empty());
        nextMatch[i]();
    }
    // This roll covers the last event of the list, GAME_STARTS, which has no further pass of the
    // loop to check it.
    Events::ariseHandlers<Events::DICE_ROLL_STARTED>(nullptr, { 2, 5 });
    EXPECT_EQ(Played(), Strings{ "dice_roll_start" });
}

TEST_F(SoundPlayerTest, WithEffectsOffNothingPlaysAndTheMusicFollowsItsOwnSetting)
{
    // Both settings are stored before the player is created, because it reads them then and starts
    // the music by itself.
    AppPreferences::SetInt(SoundPlayer::SOUND_SETTING, 0);
    AppPreferences::SetInt(SoundPlayer::MUSIC_SETTING, 1);
    // Logger writes nothing while it is switched off, so the message about disabled sound could
    // not be captured otherwise.
    Logger::LOG_ENABLED = true;
    engine::LogCapture log;
    Player();
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_TRUE(Music().Loop());
    EXPECT_FLOAT_EQ(Music().Volume(), SoundPlayer::MUSIC_VOLUME);
    EXPECT_EQ(Music().ClipName(), "bg_music");
    // Drops the start of the music from the record, leaving it empty for the effects that must not
    // play.
    output.Clear();

    Events::ariseHandlers<Events::COLLECT_DOUBLE_XP>(nullptr, 40);
    Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFERED>(nullptr, std::int64_t{ 1 });
    Player().ButtonClicked();
    // The flag is static, so it is switched off again as soon as the last effect has been tried.
    Logger::LOG_ENABLED = false;
    EXPECT_TRUE(Played().empty());
    EXPECT_FALSE(Timers().IsPlaying());
    EXPECT_TRUE(log.Contains("SoundDisabled"));
    EXPECT_FALSE(log.Contains("SoundEnabled"));
    EXPECT_TRUE(Music().IsPlaying());
}

TEST_F(SoundPlayerTest, MusicStartsAndStopsWithItsSettingAndEffectsOffSilenceARunningLoop)
{
    Player();
    EXPECT_FALSE(Music().IsPlaying()) << "music is off unless the player switched it on";
    // The event carries the name of the setting and not its value, so the new value has to be
    // stored before the event is raised.
    AppPreferences::SetInt(SoundPlayer::MUSIC_SETTING, 1);
    Events::ariseHandlers<Events::SETTINGS_CHANGED>(nullptr, std::string(SoundPlayer::MUSIC_SETTING));
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_EQ(Played(), Strings{ "bg_music" });
    // The same event again, with the music already running, must not start the track from the
    // beginning.
    Events::ariseHandlers<Events::SETTINGS_CHANGED>(nullptr, std::string(SoundPlayer::MUSIC_SETTING));
    EXPECT_TRUE(Played().empty()) << "music that already plays is left alone";

    // A running timer loop is needed here to show that switching effects off also ends sounds
    // already playing, while the music goes on.
    Player().PlaySound(GameSoundNames::ACTION_TIME_10_SECONDS);
    AppPreferences::SetInt(SoundPlayer::SOUND_SETTING, 0);
    Events::ariseHandlers<Events::SETTINGS_CHANGED>(nullptr, std::string(SoundPlayer::SOUND_SETTING));
    EXPECT_FALSE(Timers().IsPlaying());
    EXPECT_TRUE(Music().IsPlaying());

    AppPreferences::SetInt(SoundPlayer::MUSIC_SETTING, 0);
    Events::ariseHandlers<Events::SETTINGS_CHANGED>(nullptr, std::string(SoundPlayer::MUSIC_SETTING));
    EXPECT_FALSE(Music().IsPlaying());
}

TEST_F(SoundPlayerTest, AClipIsLoadedOnceAndEveryNamedClipExists)
{
    Player();
    // Creating the player may load clips of its own, so the loads are counted from here.
    const int before = audioSystem.ClipLoads();
    Player().PlaySound(GameSoundNames::FREE_COIN_COLLECTED);
    Player().PlaySound(GameSoundNames::FREE_COIN_COLLECTED);
    // Two plays cost one load: the second takes the clip from cachedSounds, where it is stored
    // under its plain name without the folder.
    EXPECT_EQ(audioSystem.ClipLoads(), before + 1);
    EXPECT_EQ(Player().cachedSounds.count("coin"), 1U);
    EXPECT_EQ(Played(), (Strings{ "coin", "coin" }));
    EXPECT_EQ(audioSystem.OneShotsPlaying(), 2U) << "one-shots overlap";

    // Walks through the whole list of names, so a name without a sound file, or with an empty one,
    // fails here and not during play.
    for (const std::string_view name : GameSoundNames::ALL) {
        SCOPED_TRACE(name);
        const auto clip = audioSystem.LoadClip(std::string(SoundPlayer::SOUNDS_FOLDER) + std::string(name));
        ASSERT_NE(clip, nullptr);
        EXPECT_GT(clip->Length(), 0.0f);
    }
}

TEST_F(SoundPlayerTest, APositionedClipWithADelayStartsThatMuchRealTimeLater)
{
    const auto lights = audioSystem.LoadClip("sounds/popup_open");
    // This overload takes a clip that is already loaded, along with a position and a delay in
    // seconds.
    Player().PlaySound(render::Vec2{ 540, 960 }, lights, 1.5);
    driver.RunFor(1.4);
    EXPECT_TRUE(Played().empty());
    // The two runs add up to 1.6 s, just past the delay of 1.5 s, while the first ended at 1.4 s,
    // just before it.
    driver.RunFor(0.2);
    EXPECT_EQ(Played(), Strings{ "popup_open" });

    Player().PlaySound(render::Vec2{}, lights, 1.5);
    // The release comes while the second clip is still waiting. Running 2 s goes past its delay,
    // so a start that was not called off would show up in the record.
    SoundPlayer::Release();
    driver.RunFor(2.0);
    EXPECT_TRUE(Played().empty()) << "a released player plays nothing more";
}

TEST_F(SoundPlayerTest, TheOutputsLiveOnPersistentObjectsAcrossScenes)
{
    // A loop is started so that there is something to be heard running on after the scene change.
    Player().PlaySound(GameSoundNames::PENALTY_TIME_10_SECONDS);
    for (const std::string_view name :
        { SoundPlayer::AUDIO_HANDLER, SoundPlayer::MUSIC_HANDLER, SoundPlayer::TIMERS_HANDLER }) {
        SCOPED_TRACE(name);
        engine::SceneObject* object = engine::SceneObject::Find(name);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->IsPersistent());
    }
    driver.Scenes().Load("MainScene");
    driver.RunFrames(2);
    EXPECT_TRUE(Timers().IsPlaying());
    SoundPlayer::Release();
    // The objects go with the player, and one frame is run so that their destruction has taken
    // effect before the search by name.
    driver.RunFrames(1);
    EXPECT_EQ(engine::SceneObject::Find(SoundPlayer::TIMERS_HANDLER), nullptr);
}

TEST_F(SoundPlayerTest, AButtonWithTheHandlerClicksAudibly)
{
    driver.Scenes().Load("MainScene");
    ui::Canvas& canvas = ui::Canvas::CreateIfNotFound("LobbyCanvas", 10);
    ui::Button& play
        = ui::UiFactory::CreateButton(canvas.Object(), "PlayButton", { 340, 1500, 400, 140 }, "Play");
    play.Object().AddComponent<UISoundHandler>();
    Player();
    output.Clear();
    // A click takes both a press and a release over the button. The point 540, 1570 is the centre
    // of its rectangle, which starts at 340, 1500 and measures 400 x 140.
    for (const auto kind : { render::InputEventKind::PointerDown, render::InputEventKind::PointerUp }) {
        render::InputEvent event;
        event.kind = kind;
        event.position = { 540, 1570 };
        ui.Push(event);
    }
    // The frames give the interface time to handle the pushed input before the clip is looked for.
    driver.RunFrames(2);
    EXPECT_EQ(Played(), Strings{ "button_click" });
}

} // namespace
