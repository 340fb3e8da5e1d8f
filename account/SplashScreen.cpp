/*
 * Drives the start-up from the scene's first frame to the hand-over. Start takes the account
 * manager, applies the switches and any first-run wipe, and calls Initialize, which replaces a
 * running job with a new NeoInitialize routine. That routine awaits the steps in order; they share
 * splashData, and a step that leaves a result has failed. Exceptions end in OnRunException, which
 * restarts the run or gives up. Preference writes take a separate path: Post queues them and
 * Update runs them.
 */
#include "account/SplashScreen.h"

#include <cmath>
#include <exception>

#include "account/SplashScreenAccountInitializer.h"
#include "account/SplashScreenAssetDataFetcher.h"
#include "account/SplashScreenDataFetcher.h"
#include "account/SplashScreenInitialDataFetcher.h"
#include "account/SplashScreenNextLevelLoader.h"
#include "account/UltimateAccountManager.h"
#include "core/AppPreferences.h"
#include "core/CachedData.h"
#include "core/Constants.h"
#include "core/ExtensionMethods.h"
#include "core/LevelUpManager.h"
#include "core/Logger.h"
#include "core/References.h"
#include "platform/backend/AssetBundleCache.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoadOperation.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Wait.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/device/DeviceActions.h"
#include "platform/ui/widgets/Slider.h"

namespace {

constexpr const char* CACHE_DELETED_KEY = "cache-deleted";

// Rethrowing is the way to reach the object behind an exception_ptr. The pointer must not be null,
// since rethrowing a null one is undefined.
std::string ExceptionText(const std::exception_ptr& exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown exception";
    }
}

} // namespace

void SplashScreen::Wake()
{
    ui::DeviceActions::SetScreenNeverSleeps(true);
}

void SplashScreen::Start()
{
    // Must come first: FirstRunWipe and OnInitialized both go through this pointer.
    accountManager = &UltimateAccountManager::instance();
    auto& auth = accountManager->Backend().Auth();
    Logger::Log("SC: SignedInUser: " + (auth.UserId().empty() ? std::string("none") : auth.UserId()));
    // With logging on, the label becomes the logger's output; otherwise it is destroyed and the
    // handle cleared.
    if (logText) {
        if (Logger::LOG_ENABLED) {
            Logger::logText = logText;
        } else {
            logText->Object().Destroy();
            logText = {};
        }
    }
    // The switches act before the first-run test below, which reads the same preferences, and
    // before Initialize, so no step works on data about to be erased.
    if (clearPreferences) {
        AppPreferences::DeleteAll();
        AppPreferences::Save();
    }
    if (clearCache) {
        backend::AssetBundleCache::ForEngine().ClearCache();
    }
    if (signoutBackend) {
        auth.SignOut();
    }
    // Both conditions must hold, so a device that already has cached data keeps its preferences
    // and its sign-in.
    if (AppPreferences::GetInt(CACHE_DELETED_KEY) == 0
        && !AppPreferences::HasKey(CachedData::CACHED_DATA_KEY)) {
        FirstRunWipe();
    }
    Initialize();
}

// Preferences and bundle cache go together: the stored hashes tell the asset step which bundles it
// already has, so they would mislead it once the cache is emptied.
void SplashScreen::FirstRunWipe()
{
    Logger::Log("SC: FirstRunWipe");
    AppPreferences::DeleteAll();
    AppPreferences::Save();
    backend::AssetBundleCache::ForEngine().ClearCache();
    accountManager->Backend().Auth().SignOut();
}

void SplashScreen::Update()
{
    for (;;) {
        std::function<void()> request;
        {
            // The lock covers only taking the request out. Running it unlocked lets a request call
            // Post itself without deadlock; what it adds is still run in this same call.
            const std::lock_guard lock(requestsMutex);
            if (requests.empty()) {
                return;
            }
            request = std::move(requests.front());
            requests.pop_front();
        }
        request();
    }
}

void SplashScreen::Post(std::function<void()> request)
{
    const std::lock_guard lock(requestsMutex);
    requests.push_back(std::move(request));
}

void SplashScreen::Initialize()
{
    // A delayed restart can arrive when the scene is closing or has been replaced, and must not
    // start a run there.
    if (IsBeingDestroyed() || Object().IsBeingDestroyed() || !Constants::isSplashScene()) {
        return;
    }
    HideDialog(noInternetDialog);
    HideDialog(iranWarningDialog);
    // The old run is stopped before its held scene load is dropped, so it cannot set another one
    // or activate it afterwards.
    initializingJob.Stop();
    nextSceneLoad.reset();
    auto run = ExtensionMethods::RunThrowingRoutine(
        NeoInitialize(splashData.enforceCache, [this] { OnInitialized(); }),
        [this](const std::exception_ptr& exception) { OnRunException(exception); });
    initializingJob = StartRoutine(std::move(run));
}

void SplashScreen::InitializeAgain()
{
    exceptionsInARow = 0;
    Initialize();
}

void SplashScreen::OnRunException(const std::exception_ptr& exception)
{
    ExtensionMethods::LogAll(exception);
    Logger::LogError("InitializeError: " + ExceptionText(exception));
    // A fault that comes back on every run would otherwise restart it for ever.
    if (++exceptionsInARow >= EXCEPTIONS_BEFORE_DIALOG) {
        ShowDialog(noInternetDialog);
        return;
    }
    Logger::Log("Retrying after 2 seconds");
    // The delay may outlast this controller, so the callback holds a handle and tests it instead
    // of capturing this.
    ExtensionMethods::DoAfter(RESTART_SECONDS, [self = GetHandle<SplashScreen>()] {
        if (self) {
            self->Initialize();
        }
    });
}

void SplashScreen::OnInitialized()
{
    exceptionsInARow = 0;
    if (const auto profile = accountManager->Profile()) {
        LevelUpManager::instance().ResetData(profile->XP);
    }
    Logger::Log("InitializedSuccessfully");
}

// The callback is taken by value because the routine is suspended across frames, and a reference
// could outlive its target.
engine::Routine SplashScreen::NeoInitialize(bool enforceCache, std::function<void()> successCallback)
{
    // The field for this run is taken before the index moves on; with two fields the runs use 0,
    // 1, 0 and so on.
    splashData.currentAbField = nextAbUrlField;
    nextAbUrlField = (nextAbUrlField + 1) % static_cast<int>(abUrlFields.size());
    Logger::Log("AbField: " + std::to_string(splashData.currentAbField));
    splashData.splashScreen = this;
    splashData.enforceCache = enforceCache;
    if (slider) {
        slider->SetValue(0.0f);
    }
    if (downloadProgressText) {
        downloadProgressText->Object().SetActive(true);
        downloadProgressText->SetText("");
    }
    // Declared before the steps: their fake progress reports through it until they go.
    int progressTrack = 0;
    std::vector<std::unique_ptr<DataFetcher>> steps;
    steps.push_back(std::make_unique<InitialDataFetcher>(splashData, INITIAL_DATA_SHARE));
    steps.push_back(std::make_unique<AssetDataFetcher>(splashData, ASSET_DATA_SHARE));
    steps.push_back(std::make_unique<AccountInitializer>(splashData, ACCOUNT_SHARE));
    steps.push_back(std::make_unique<NextLevelLoader>(splashData, NEXT_LEVEL_SHARE));
    for (const auto& step : steps) {
        // Each step reports from zero and the finished shares are added: after 20 + 60 the account
        // step's reports start at 80.
        step->progressUpdater
            = [this, &progressTrack](int progress) { ShowProgress(progressTrack + progress); };
        Logger::Log("SC:executing " + std::string(step->Name()));
        auto fetch = step->Fetch();
        co_await fetch;
        Logger::Log("SC:result " + DataFetcher::Describe(step->result));
        if (!step->result) {
            // A fake progress still running would go on moving the bar during the next step, with
            // the track already raised.
            step->fake.Stop();
            step->fake = {};
            progressTrack += step->totalProgress;
            continue;
        }
        if (step->fake.IsRunning()) {
            Logger::Log("SC: Waiting for fake progress to finish");
            // The handle is copied into the condition, which is tested again in later frames. The
            // dialog waits until the bar has come to rest.
            const engine::RoutineHandle fake = step->fake;
            auto fakeDone = engine::WaitWhile([fake] { return fake.IsRunning(); });
            co_await fakeDone;
            Logger::Log("SC: fake progress finished");
        }
        Logger::LogError("SC: Initialize failed: " + std::string(step->Name()));
        // Kept for the next run: Initialize passes it back in, which is how a failed manifest
        // request makes the retry use the stored stamp.
        splashData.enforceCache = step->result->enforceCache;
        // A failure reported by a step is no exception, so it breaks the row.
        exceptionsInARow = 0;
        if (step->result->preventRetry) {
            Logger::Log("SC: preventing retry");
        } else {
            ShowDialog(noInternetDialog);
        }
        co_return;
    }
    successCallback();
    // The lobby replaces this scene only now, after the success action has run here.
    if (nextSceneLoad) {
        nextSceneLoad->SetAllowActivation(true);
    }
}

void SplashScreen::ExitGame(bool openAppUrl)
{
    // An empty address is skipped, but the quit is requested in either case.
    if (openAppUrl && !References::appUrl.empty()) {
        ui::DeviceActions::OpenUrl(References::appUrl);
    }
    engine::Engine::Instance().RequestQuit();
}

void SplashScreen::SetStatus(const std::string& term, std::vector<std::string> args)
{
    if (downloadStateText) {
        downloadStateText->SetTerm(term, std::move(args));
    }
}

// The slider takes the percentage itself, not a fraction; the four shares add up to 100.
void SplashScreen::ShowProgress(int value)
{
    if (slider) {
        slider->SetValue(static_cast<float>(value));
    }
    if (downloadProgressText) {
        downloadProgressText->SetText(std::to_string(value) + "%");
    }
}

void SplashScreen::ShowDialog(const engine::Handle<engine::SceneObject>& dialog)
{
    if (dialog) {
        dialog->SetActive(true);
    }
}

void SplashScreen::HideDialog(const engine::Handle<engine::SceneObject>& dialog)
{
    if (dialog) {
        dialog->SetActive(false);
    }
}

void SplashScreen::handleEvent(EventSender, int, const std::any&) { }
