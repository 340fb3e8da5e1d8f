// Scene loads: what goes and what stays, when the scene-changed notification
// fires, loads asked for during a frame, and background loads.
#include "platform/engine/SceneLoader.h"

#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/engine/TestDriver.h"

namespace engine {
namespace {

using testing::Journal;
using testing::Recorder;

// Loads small registered scenes through the driver's scene loader and compares what was destroyed,
// built and notified, and in what order. RegisterGameScenes gives each scene a builder that
// creates one root, named after the scene plus "Root", with a Recorder on it, so a load shows up
// as lifecycle lines in the journal. Outside a frame a load takes effect at once; during one it
// waits for the frame's end. The journal must be declared before the driver, because recorders
// hold a reference to it and write to it when destroyed.
void RegisterGameScenes(TestDriver& driver, Journal& journal)
{
    auto& scenes = driver.Scenes();
    for (const auto& [name, index] :
        { std::pair{ "SplashScene", 0 }, { "MainScene", 1 }, { "GamePlayScene", 2 } }) {
        const std::string root = std::string(name) + "Root";
        scenes.Register(name, index,
            [&journal, root](Scene&) { SceneObject::Create(root).AddComponent<Recorder>(journal, root); });
    }
}

TEST(SceneLoaderTest, LoadReplacesSceneObjectsAndKeepsPersistentOnes)
{
    Journal journal;
    TestDriver driver;
    RegisterGameScenes(driver, journal);
    auto& scenes = driver.Scenes();
    ASSERT_TRUE(scenes.Load("SplashScene"));
    auto& game = SceneObject::Create("Game");
    game.AddComponent<Recorder>(journal, "Game");
    game.MarkPersistent();
    Handle<SceneObject> splashRoot = SceneObject::Find("SplashSceneRoot");
    std::vector<std::string> changes;
    scenes.AddSceneChangedListener([&](const SceneInfo& from, const SceneInfo& to) {
        // The new scene's roots already exist when the notification fires.
        changes.push_back(from.name + "->" + to.name + ":" + std::to_string(to.buildIndex) + ":"
            + std::to_string(SceneObject::Find(to.name + "Root") != nullptr));
        journal.push_back("scene changed");
    });
    // Lets the first start and update calls happen and be cleared, so that the journal then holds
    // only what the load causes.
    driver.RunFrames(1);
    journal.clear();

    ASSERT_TRUE(scenes.Load(1));
    EXPECT_FALSE(splashRoot.IsAlive());
    EXPECT_EQ(scenes.ActiveSceneName(), "MainScene");
    EXPECT_EQ(scenes.ActiveSceneIndex(), 1);
    EXPECT_EQ(SceneObject::Find("Game"), &game);
    EXPECT_TRUE(game.IsPersistent());
    EXPECT_EQ(changes, (std::vector<std::string>{ "SplashScene->MainScene:1:1" }));
    // The old root is gone before the new one wakes, and the listener hears of the change last.
    // The start line is missing because it waits for the next frame, and Game writes nothing.
    EXPECT_EQ(journal,
        (Journal{ "SplashSceneRoot:disable", "SplashSceneRoot:destroy", "MainSceneRoot:wake",
            "MainSceneRoot:enable", "scene changed" }));
    journal.clear();
    // Recorder notes only its first update, so Game, which already had one, stays silent here
    // though it still runs.
    driver.RunFrames(1);
    // The persistent object carries on; the new scene's component starts.
    EXPECT_EQ(journal, (Journal{ "MainSceneRoot:start", "MainSceneRoot:update" }));
}

TEST(SceneLoaderTest, LoadAskedForDuringAFrameHappensAtItsEnd)
{
    Journal journal;
    TestDriver driver;
    RegisterGameScenes(driver, journal);
    driver.Scenes().Load("MainScene");
    struct Leaver : Component {
        bool after = false;
        void Update() override
        {
            SceneLoader::Get().Load("GamePlayScene");
            // Still here: the load waits for the end of the frame.
            after = SceneLoader::Get().IsLoadPending() && Object().IsActiveInHierarchy();
        }
    };
    auto& leaver = SceneObject::Find("MainSceneRoot")->AddComponent<Leaver>();
    const Handle<Leaver> handle = &leaver;
    // Runs in the Late phase of the same frame, after Update and before the scene is replaced,
    // while handle is still alive. Only one frame may run here: in a second the leaver would be
    // gone.
    driver.GetEngine().GetSystems().Add(FramePhase::Late, "check", [&] { EXPECT_TRUE(handle->after); });
    driver.RunFrames(1);
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_EQ(driver.Scenes().ActiveSceneName(), "GamePlayScene");
    EXPECT_FALSE(driver.Scenes().IsLoadPending());
}

TEST(SceneLoaderTest, UnknownSceneIsLoggedAndChangesNothing)
{
    Journal journal;
    TestDriver driver;
    RegisterGameScenes(driver, journal);
    driver.Scenes().Load("MainScene");
    EXPECT_FALSE(driver.Scenes().Load("NoSuchScene"));
    EXPECT_FALSE(driver.Scenes().Load(7));
    // A failed background request still returns an object to ask, already marked as failed.
    const auto background = driver.Scenes().LoadInBackground("NoSuchScene");
    EXPECT_TRUE(background->Failed());
    EXPECT_EQ(driver.Scenes().ActiveSceneName(), "MainScene");
    EXPECT_NE(SceneObject::Find("MainSceneRoot"), nullptr);
}

TEST(SceneLoaderTest, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed)
{
    Journal journal;
    TestDriver driver;
    RegisterGameScenes(driver, journal);
    driver.Scenes().Load("SplashScene");
    const auto load = driver.Scenes().LoadInBackground("MainScene");
    // Set before any frame runs, so the load cannot activate during the five frames below. It
    // climbs to 0.9 and holds there, and once allowed it finishes within one frame.
    load->SetAllowActivation(false);
    EXPECT_DOUBLE_EQ(load->Progress(), 0.0);
    driver.RunFrames(5);
    EXPECT_DOUBLE_EQ(load->Progress(), 0.9);
    EXPECT_FALSE(load->IsDone());
    EXPECT_EQ(driver.Scenes().ActiveSceneName(), "SplashScene");
    load->SetAllowActivation(true);
    driver.RunFrames(1);
    EXPECT_TRUE(load->IsDone());
    EXPECT_DOUBLE_EQ(load->Progress(), 1.0);
    EXPECT_EQ(driver.Scenes().ActiveSceneName(), "MainScene");
    EXPECT_FALSE(load->Failed());
}

// Paths match inactive objects too, may begin with a slash, and can be followed from a given
// object. An unknown step or an empty path gives null.
TEST(SceneLoaderTest, FindByPathSearchesTheActiveSceneThenPersistentObjects)
{
    TestDriver driver;
    auto& canvas = SceneObject::Create("Canvas");
    auto& dialogs = SceneObject::Create("Dialogs", &canvas);
    auto& popup = SceneObject::Create("Popup", &dialogs);
    popup.SetActive(false);
    auto& lobby = SceneObject::Create("LobbyCanvas");
    lobby.MarkPersistent();
    EXPECT_EQ(SceneObject::Find("Canvas/Dialogs/Popup"), &popup);
    EXPECT_EQ(SceneObject::Find("/Canvas/Dialogs"), &dialogs);
    EXPECT_EQ(canvas.FindPath("Dialogs/Popup"), &popup);
    EXPECT_EQ(SceneObject::Find("LobbyCanvas"), &lobby);
    EXPECT_EQ(SceneObject::Find("Canvas/Nope"), nullptr);
    EXPECT_EQ(SceneObject::Find(""), nullptr);
    EXPECT_FALSE(popup.IsActiveInHierarchy());
}

} // namespace
} // namespace engine

#include "platform/engine/LogCapture.h"

namespace engine {
namespace {

// Building is not rolled back: the object made before the throw stays, Load still returns true and
// the exception goes to the log. notified adds the build index 1, so a total of 1 means a single
// call for this scene.
TEST(SceneLoaderErrorsTest, AThrowingBuilderKeepsWhatItBuiltAndTheNotificationStillFires)
{
    TestDriver driver;
    const LogCapture log;
    auto& scenes = driver.Scenes();
    scenes.Register("MainScene", 1, [](Scene&) {
        SceneObject::Create("built");
        throw std::runtime_error("missing art");
    });
    int notified = 0;
    scenes.AddSceneChangedListener([&](const SceneInfo&, const SceneInfo& to) { notified += to.buildIndex; });
    EXPECT_TRUE(scenes.Load("MainScene"));
    EXPECT_EQ(notified, 1);
    EXPECT_NE(SceneObject::Find("built"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "building scene 'MainScene': missing art"));
    driver.RunFrames(1);
}

// Both lists are declared outside the block because the second popup writes to seen while the
// driver is being destroyed. The first popup goes during the load of MainScene and sees it as
// pending; the second goes at shutdown and sees quitting.
TEST(SceneLoaderErrorsTest, DestroyHandlersCanTellAnUnloadAndAQuitAndLoadNothingTwice)
{
    std::vector<std::string> loaded;
    std::vector<std::string> seen;
    struct LoadsOnDestroy : Component {
        std::vector<std::string>* seen = nullptr;
        void OnDestroy() override
        {
            const bool quitting = Engine::Instance().IsQuitting();
            const bool pending = SceneLoader::Get().IsLoadPending();
            seen->push_back(
                std::string(quitting ? "quitting" : "running") + (pending ? ", load pending" : ""));
            // Without this check the first popup would ask for another load in the middle of one.
            if (!quitting && !pending) {
                SceneLoader::Get().Load("MainScene");
            }
        }
    };
    {
        TestDriver driver;
        auto& scenes = driver.Scenes();
        for (const auto& [name, index] : { std::pair{ "MainScene", 1 }, { "GamePlayScene", 2 } }) {
            scenes.Register(
                name, index, [&loaded, name = std::string(name)](Scene&) { loaded.push_back(name); });
        }
        scenes.Load("GamePlayScene");
        SceneObject::Create("popup").AddComponent<LoadsOnDestroy>().seen = &seen;
        scenes.Load("MainScene");
        driver.RunFrames(1);
        SceneObject::Create("popup").AddComponent<LoadsOnDestroy>().seen = &seen;
    }
    EXPECT_EQ(loaded, (std::vector<std::string>{ "GamePlayScene", "MainScene" }));
    EXPECT_EQ(seen, (std::vector<std::string>{ "running, load pending", "quitting" }));
}

} // namespace
} // namespace engine
