// The controller of the splash scene, the first scene of the game: it prepares
// what the lobby needs in one frame-stepped run of four steps, each owning a
// share of the progress bar (server time and remote settings 20, board art 60,
// the account 15, the lobby's load 5), and then hands over to "MainScene". A
// failed step stops the run and shows the no-internet dialog with its retry,
// unless the step forbade a retry and showed its own dialog. An exception
// escaping the run starts it again 2 s later; the third in a row shows the
// no-internet dialog instead, so a fault that comes back every run cannot loop
// for ever.
//
//     SplashScene::Build(scene);                 // makes the screen and this controller
//     SplashScene::Controller()->InitializeAgain();   // what the retry buttons do
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"

class UltimateAccountManager;
namespace engine {
class SceneObject;
class SceneLoadOperation;
} // namespace engine
namespace ui {
class Label;
class Slider;
} // namespace ui

class SplashScreen : public EventHandlerComponent {
public:
    class DataFetcher;
    class InitialDataFetcher;
    class AssetDataFetcher;
    class AccountInitializer;
    class NextLevelLoader;

    // State the steps share; one per controller, kept from run to run.
    struct SplashData {
        int currentAbField = 0;
        SplashScreen* splashScreen = nullptr;
        std::string assetBundleBaseUrl;
        bool enforceCache = false;
    };

    static constexpr int INITIAL_DATA_SHARE = 20;
    static constexpr int ASSET_DATA_SHARE = 60;
    static constexpr int ACCOUNT_SHARE = 15;
    static constexpr int NEXT_LEVEL_SHARE = 5;
    static constexpr double RESTART_SECONDS = 2.0;
    // Exceptions in a row after which the run is no longer restarted.
    static constexpr int EXCEPTIONS_BEFORE_DIALOG = 3;
    static constexpr const char* NEXT_SCENE = "MainScene";

    // The status line's texts (localisation terms).
    static constexpr const char* GETTING_VERSION_TERM = "SplashGettingVersion";
    static constexpr const char* PREPARING_UPDATE_TERM = "SplashPreparingUpdate";
    static constexpr const char* PLEASE_WAIT_TERM = "SplashPleaseWait";
    static constexpr const char* DOWNLOADING_TERM = "SplashDownloading";
    static constexpr const char* PLAYER_ID_TERM = "SplashPlayerId";

    // --- Scene objects (set by the scene's builder) ---------------------------------
    engine::Handle<ui::Slider> slider;
    engine::Handle<ui::Label> logText;
    engine::Handle<ui::Label> downloadStateText;
    engine::Handle<ui::Label> downloadProgressText;
    engine::Handle<ui::Label> UIDText;
    engine::Handle<engine::SceneObject> iranWarningDialog;
    engine::Handle<engine::SceneObject> updateDialog;
    engine::Handle<engine::SceneObject> blockedDialog;
    engine::Handle<engine::SceneObject> noInternetDialog;

    UltimateAccountManager* accountManager = nullptr;
    int downloadDecimalCount = 2;
    // Developer switches applied when the scene starts; off in every build we ship.
    bool clearPreferences = false;
    bool clearCache = false;
    bool signoutBackend = false;
    // Terms of the texts "Please wait ..." and "Preparing update...".
    std::string pleaseWaitText = PLEASE_WAIT_TERM;
    std::string preparingUpdateText = PREPARING_UPDATE_TERM;
    // Settings keys each holding a base address of the board bundles; runs alternate between them.
    std::array<std::string, 2> abUrlFields{ "ab_1_v2022357", "ab_2_v2022357" };
    int nextAbUrlField = 0;
    SplashData splashData;
    engine::RoutineHandle initializingJob;
    // Days a stored manifest time stamp stays valid.
    int manifestCheckTreshold = 14;

    // Starts a new run (stopping one in progress); nothing unless the splash scene is the active one.
    void Initialize();
    // The retry buttons: a new run, with the count of exceptions in a row started again.
    void InitializeAgain();
    engine::Routine NeoInitialize(bool enforceCache, std::function<void()> successCallback);
    // Leaves the game, first opening its web page when asked.
    void ExitGame(bool openAppUrl);

    // Queues a preference write; the queue is drained on the main thread each frame, oldest first.
    void Post(std::function<void()> request);
    // The status line shows this text with its arguments.
    void SetStatus(const std::string& term, std::vector<std::string> args = {});
    // The bar and the percentage show this value (0 to 100).
    void ShowProgress(int value);

    static void ShowDialog(const engine::Handle<engine::SceneObject>& dialog);
    static void HideDialog(const engine::Handle<engine::SceneObject>& dialog);

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

protected:
    void Wake() override;
    void Start() override;
    void Update() override;

private:
    void OnRunException(const std::exception_ptr& exception);
    void OnInitialized();
    void FirstRunWipe();

    std::mutex requestsMutex;
    std::deque<std::function<void()>> requests;
    int exceptionsInARow = 0;
    // The lobby's load, held until the run's success action has run (see NextLevelLoader).
    std::shared_ptr<engine::SceneLoadOperation> nextSceneLoad;

    friend class NextLevelLoader;
};
