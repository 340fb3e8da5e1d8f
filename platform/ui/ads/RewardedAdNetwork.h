// Our stand-in for a rewarded-video ad network's SDK: initialisation with an
// application key, manual or automatic loading, an availability query, load
// and show, and the ready, load-failed, rewarded and closed callbacks on the
// main thread. Its video is a placeholder of ours (RewardedVideoPlayer): a
// generated clip with a countdown and a close button that pays only when
// watched to the end. What the network does (fill, load time, failures, loads
// that never answer, the video's length) is set in its behaviour, so tests can
// make it do each of them.
//
//     auto& network = ui::RewardedAdNetwork::Shared();
//     network.onAdRewarded.AddListener([] { ... });
//     network.Init(key);
//     network.LoadRewardedVideo();
//     if (network.IsRewardedVideoAvailable()) { network.ShowRewardedVideo(); }
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Handle.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/ui/core/Signal.h"

namespace ui {

class RewardedVideoPlayer;

class RewardedAdNetwork {
public:
    struct Behaviour {
        // Whether a load finds a video; without one it fails with NO_FILL.
        bool fill = true;
        // Real seconds a load takes to answer.
        double loadSeconds = 1.5;
        // Loads never answer, as on a network that hangs.
        bool loadsHang = false;
        // When set, every load fails with this error.
        std::string loadError;
        // Real seconds the video plays before it pays.
        double videoSeconds = 15.0;
    };

    static constexpr std::string_view NO_FILL = "no fill";
    static constexpr std::string_view NOT_INITIALISED = "not initialised";
    // The key is 8 lowercase hexadecimal characters.
    static constexpr std::size_t APP_KEY_LENGTH = 8;

    // The process's network.
    static RewardedAdNetwork& Shared();

    Behaviour behaviour;

    // Manual loading: a video is loaded only when asked; otherwise also after
    // the initialisation and after each video.
    void SetManualLoadRewardedVideo(bool manual) { manualLoad = manual; }
    // Logs whether the integration is complete (always, for the stand-in).
    void ValidateIntegration() const;
    // A key of another form leaves the network uninitialised (loads fail with
    // NOT_INITIALISED). The key is kept for the requests and never logged.
    void Init(std::string_view appKey);
    bool IsInitialized() const { return initialised; }

    bool IsRewardedVideoAvailable() const { return available; }
    // Does nothing while a load is running or a video is ready.
    void LoadRewardedVideo();
    bool IsLoading() const { return loading.IsRunning(); }
    // Shows the ready video full-screen; without one it logs and does nothing.
    void ShowRewardedVideo();
    bool IsShowing() const;
    // The video on screen, if any (tests press its close button).
    engine::Handle<RewardedVideoPlayer> Player() const { return player; }

    // With the SDK's description of the video.
    Signal<std::string> onAdReady;
    // With the SDK's error.
    Signal<std::string> onAdLoadFailed;
    Signal<> onAdRewarded;
    Signal<> onAdClosed;

    // Back to a fresh, uninitialised network with the default behaviour and no listeners (tests).
    void Reset();

private:
    void FinishLoad();

    bool manualLoad = false;
    bool initialised = false;
    bool available = false;
    std::string appKey;
    engine::RoutineHandle loading;
    engine::Handle<RewardedVideoPlayer> player;
};

} // namespace ui
