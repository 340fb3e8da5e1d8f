// Loads are routines of no object, on the engine's real-time clock; every
// callback runs from a routine step or a click, on the main thread.
#include "platform/ui/ads/RewardedAdNetwork.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/ui/ads/RewardedVideoPlayer.h"

namespace ui {

// Simulates an ad network that loads and shows one rewarded video at a time and reports each step
// through signals. A load is a routine that waits and then ends in FinishLoad, which either marks
// a video available or reports an error. Showing uses that video up, and closing it starts the
// next load unless loading is manual. Set the manual flag before Init, since Init may start a load
// itself.
RewardedAdNetwork& RewardedAdNetwork::Shared()
{
    static RewardedAdNetwork network;
    return network;
}

void RewardedAdNetwork::ValidateIntegration() const
{
    engine::Log::Info("AdNetwork: integration complete (placeholder video network)");
}

void RewardedAdNetwork::Init(std::string_view key)
{
    // A rejected key returns before any state changes, so an earlier successful Init stays in
    // force.
    const bool wellFormed = key.size() == APP_KEY_LENGTH && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
    if (!wellFormed) {
        engine::Log::Error("AdNetwork: the application key is not of the expected form; no ads will load");
        return;
    }
    appKey = key;
    initialised = true;
    engine::Log::Info("AdNetwork: initialised");
    if (!manualLoad) {
        LoadRewardedVideo();
    }
}

void RewardedAdNetwork::LoadRewardedVideo()
{
    if (available || IsLoading() || !engine::Engine::HasInstance()) {
        return;
    }
    // Delay and hanging are fixed when the load starts, while FinishLoad reads the fill, error and
    // length settings as they stand when it ends.
    const double seconds = initialised ? behaviour.loadSeconds : 0.0;
    const bool hangs = initialised && behaviour.loadsHang;
    loading = engine::StartRoutine([this, seconds, hangs]() -> engine::Routine {
        co_await engine::WaitRealSeconds(seconds);
        if (hangs) {
            // The condition is never true, so FinishLoad is not reached and IsLoading keeps
            // turning new loads away until Reset stops the routine.
            auto never = engine::WaitUntil([] { return false; });
            co_await never;
        }
        FinishLoad();
    });
}

void RewardedAdNetwork::FinishLoad()
{
    // The first matching cause wins: with both an error set and fill off, listeners get the error,
    // not NO_FILL.
    if (!initialised) {
        onAdLoadFailed.Invoke(std::string(NOT_INITIALISED));
    } else if (!behaviour.loadError.empty()) {
        onAdLoadFailed.Invoke(behaviour.loadError);
    } else if (!behaviour.fill) {
        onAdLoadFailed.Invoke(std::string(NO_FILL));
    } else {
        // Set before the signal so that a ready listener can show the video straight away.
        available = true;
        onAdReady.Invoke("placeholder video, " + std::to_string(std::lround(behaviour.videoSeconds)) + " s");
    }
}

void RewardedAdNetwork::ShowRewardedVideo()
{
    if (!available || IsShowing()) {
        engine::Log::Warning("AdNetwork: no video ready to show");
        return;
    }
    // One load is good for one showing, and the load made on closing would return early if this
    // were still set.
    available = false;
    player = RewardedVideoPlayer::Play(
        behaviour.videoSeconds, [this] { onAdRewarded.Invoke(); },
        [this] {
            // Cleared first so that closed listeners see no video showing. If one of them starts a
            // load, the automatic one below does nothing.
            player = {};
            onAdClosed.Invoke();
            if (!manualLoad) {
                LoadRewardedVideo();
            }
        }).GetHandle<RewardedVideoPlayer>();
}

bool RewardedAdNetwork::IsShowing() const
{
    return static_cast<bool>(player);
}

void RewardedAdNetwork::Reset()
{
    // Stopped first so that a pending load cannot report into the cleared state. The player is
    // destroyed without Close, so no closed signal fires and no new load starts.
    loading.Stop();
    if (player) {
        player->Object().Destroy();
    }
    behaviour = Behaviour{};
    manualLoad = false;
    initialised = false;
    available = false;
    appKey.clear();
    loading = {};
    player = {};
    onAdReady.RemoveAllListeners();
    onAdLoadFailed.RemoveAllListeners();
    onAdRewarded.RemoveAllListeners();
    onAdClosed.RemoveAllListeners();
}

} // namespace ui
