// The stand-in ad network: loads that find a video, fail or never answer, and
// its placeholder video, which pays once when watched to the end and nothing
// when closed early; a screenshot of the video under the build folder.
#include "platform/ui/ads/RewardedAdNetwork.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/ads/RewardedVideoPlayer.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/loc/Localization.h"
#include "platform/ui/widgets/Button.h"

namespace ui {
namespace {

using testing::UiTestScene;

class RewardedAdNetworkTest : public ::testing::Test {
protected:
    RewardedAdNetworkTest()
    {
        network.Reset();
        network.onAdReady.AddListener([this](const std::string&) { calls.push_back("ready"); });
        network.onAdLoadFailed.AddListener(
            [this](const std::string& error) { calls.push_back("failed: " + error); });
        network.onAdRewarded.AddListener([this] { calls.push_back("rewarded"); });
        network.onAdClosed.AddListener([this] { calls.push_back("closed"); });
        network.SetManualLoadRewardedVideo(true);
        Localization::Shared().SetCurrentLanguage("English");
    }
    ~RewardedAdNetworkTest() override { network.Reset(); }

    void ShowAReadyVideo()
    {
        network.Init("5e1f07b3");
        network.LoadRewardedVideo();
        scene.driver.RunFor(network.behaviour.loadSeconds + 0.1);
        ASSERT_TRUE(network.IsRewardedVideoAvailable());
        network.ShowRewardedVideo();
        scene.driver.RunFrames(1);
        ASSERT_TRUE(network.IsShowing());
        EXPECT_FALSE(network.IsRewardedVideoAvailable()) << "a shown video is used up";
    }
    void TapClose()
    {
        const auto close = network.Player()->CloseButton();
        const render::Rect rect = RectTransform::Of(close->Object()).ScreenRect();
        scene.Tap(rect.Center());
        scene.driver.RunFrames(1);
    }

    engine::LogCapture log;
    UiTestScene scene{ std::make_unique<render::HeadlessRenderer>(540, 960) };
    RewardedAdNetwork& network = RewardedAdNetwork::Shared();
    std::vector<std::string> calls;
};

TEST_F(RewardedAdNetworkTest, AVideoClosedEarlyPaysNothing)
{
    ShowAReadyVideo();
    scene.driver.RunFor(network.behaviour.videoSeconds / 2);
    EXPECT_EQ(scene.renderer->Find("Reward in 8 s").size(), 1u);
    TapClose();
    EXPECT_EQ(calls, (std::vector<std::string>{ "ready", "closed" }));
    EXPECT_FALSE(network.IsShowing());
    EXPECT_EQ(engine::SceneObject::Find(RewardedVideoPlayer::CANVAS_NAME), nullptr);
    scene.driver.RunFor(network.behaviour.videoSeconds);
    EXPECT_EQ(calls.size(), 2u) << "nothing comes after the close";
}

TEST_F(RewardedAdNetworkTest, AVideoWatchedToTheEndPaysOnce)
{
    ShowAReadyVideo();
    scene.driver.RunFor(3.0);
    std::filesystem::create_directories(BG_SCREENSHOT_DIR);
    EXPECT_TRUE(scene.renderer->SavePng(BG_SCREENSHOT_DIR "/ad_placeholder_video.png"));
    EXPECT_EQ(scene.renderer->Find("Reward in 12 s").size(), 1u);
    EXPECT_EQ(scene.renderer->Find("Ad").size(), 1u);
    scene.driver.RunFor(network.behaviour.videoSeconds);
    EXPECT_EQ(calls, (std::vector<std::string>{ "ready", "rewarded" }));
    EXPECT_EQ(scene.renderer->Find("Reward earned!").size(), 1u);
    scene.driver.RunFor(10.0);
    TapClose();
    EXPECT_EQ(calls, (std::vector<std::string>{ "ready", "rewarded", "closed" }));
}

TEST_F(RewardedAdNetworkTest, LoadsFollowTheConfiguredBehaviour)
{
    using Behaviour = RewardedAdNetwork::Behaviour;
    const auto with = [](auto change) {
        Behaviour behaviour;
        change(behaviour);
        return behaviour;
    };
    const struct {
        const char* what;
        const char* key;
        Behaviour behaviour;
        std::vector<std::string> expected;
    } rows[] = {
        { "a video", "5e1f07b3", {}, { "ready" } },
        { "no fill", "5e1f07b3", with([](Behaviour& b) { b.fill = false; }), { "failed: no fill" } },
        { "a failing network", "5e1f07b3", with([](Behaviour& b) { b.loadError = "server error 503"; }),
            { "failed: server error 503" } },
        { "a hanging network", "5e1f07b3", with([](Behaviour& b) { b.loadsHang = true; }), {} },
        { "a malformed key", "5E1F07B3", {}, { "failed: not initialised" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        network.Reset();
        calls.clear();
        network.onAdReady.AddListener([this](const std::string&) { calls.push_back("ready"); });
        network.onAdLoadFailed.AddListener(
            [this](const std::string& error) { calls.push_back("failed: " + error); });
        network.SetManualLoadRewardedVideo(true);
        network.behaviour = row.behaviour;
        network.Init(row.key);
        scene.driver.RunFor(5.0);
        EXPECT_TRUE(calls.empty()) << "manual loading waits to be asked";
        network.LoadRewardedVideo();
        network.LoadRewardedVideo();
        scene.driver.RunFor(60.0);
        EXPECT_EQ(calls, row.expected);
        EXPECT_EQ(network.IsRewardedVideoAvailable(), row.expected == std::vector<std::string>{ "ready" });
    }
    EXPECT_FALSE(log.Contains("5e1f07b3")) << "the application key is never logged";
    EXPECT_FALSE(log.Contains("5E1F07B3"));
}

TEST_F(RewardedAdNetworkTest, AutomaticLoadingLoadsAfterStartAndAfterEachVideo)
{
    network.SetManualLoadRewardedVideo(false);
    network.Init("5e1f07b3");
    scene.driver.RunFor(network.behaviour.loadSeconds + 0.1);
    ASSERT_TRUE(network.IsRewardedVideoAvailable());
    network.ShowRewardedVideo();
    scene.driver.RunFrames(1);
    TapClose();
    scene.driver.RunFor(network.behaviour.loadSeconds + 0.1);
    EXPECT_TRUE(network.IsRewardedVideoAvailable());
    EXPECT_EQ(calls, (std::vector<std::string>{ "ready", "closed", "ready" }));
}

} // namespace
} // namespace ui
