// The player's screen: the clip over a black backdrop that takes every touch,
// a bar with the ad badge and the countdown, and the close button.
#include "platform/ui/ads/RewardedVideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/Time.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/widgets/Button.h"

namespace ui {
namespace {

// Builds a full-screen placeholder video in code and runs it from the real-time clock. Play
// creates the widgets, attaches the component and updates it once; every later Update works out
// the clip frame and countdown from the time since the start, so slow frames do not lengthen the
// video. The reward callback runs at most once, when the time is up. Close destroys the canvas
// object with everything on it, then runs the closed callback whether or not the reward was paid.
std::string ClipFrame(int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "Images/ads/clip_%02d", frame);
    return name;
}

} // namespace

RewardedVideoPlayer& RewardedVideoPlayer::Play(
    double seconds, std::function<void()> rewarded, std::function<void()> closed)
{
    // The lookup skips a canvas that is being destroyed, so a video started from the closed
    // callback gets a fresh one.
    Canvas& canvas = Canvas::CreateIfNotFound(CANVAS_NAME, SORT_ORDER, Persistence::KeepAcrossScenes);
    engine::SceneObject& root = canvas.Object();
    UiFactory::CreatePanel(root, "Backdrop", { 0, 0, 1080, 1920 }, render::Color::Rgb(0, 0, 0));
    Image& clip = UiFactory::CreateImage(root, "Clip", { 0, 0, 1080, 1920 }, UiFactory::Sprite(ClipFrame(0)));
    clip.SetRaycastTarget(false);
    UiFactory::CreatePanel(root, "Bar", { 0, 0, 1080, 150 }, render::Color::Rgb(0, 0, 0, 150));
    Image& badge = UiFactory::CreateImage(
        root, "Badge", { 30, 40, 120, 70 }, UiFactory::Sprite("Images/ui/button_orange"), ImageType::Sliced);
    Label& badgeText = UiFactory::CreateLabel(badge.Object(), "Text", { 0, 0, 120, 70 }, "", 34);
    badgeText.Settings().bold = true;
    badgeText.SetTerm(AD_BADGE_TERM);
    Label& countdown
        = UiFactory::CreateLabel(root, "Countdown", { 180, 35, 700, 80 }, "", 42, HorizontalAlign::Left);
    Button& close
        = UiFactory::CreateButton(root, "Close", { 940, 25, 110, 110 }, "", "Images/ui/button_grey");
    // The icon is centred, (110 - 60) / 2 = 25 from each edge, and ignores touches so that a press
    // on it reaches the button.
    UiFactory::CreateImage(
        close.Object(), "Icon", { 25, 25, 60, 60 }, UiFactory::Sprite("Images/icons/close"))
        .SetRaycastTarget(false);

    auto& player = root.AddComponent<RewardedVideoPlayer>();
    player.seconds = seconds;
    player.started = engine::Time::RealtimeSinceStartup();
    player.rewarded = std::move(rewarded);
    player.onClosed = std::move(closed);
    player.clip = clip.GetHandle<Image>();
    player.countdown = countdown.GetHandle<Label>();
    player.closeButton = close.GetHandle<Button>();
    // Holds a handle, not a reference, so a click that arrives after the player is gone does
    // nothing.
    close.onClick.AddListener([handle = player.GetHandle<RewardedVideoPlayer>()] {
        if (handle) {
            handle->Close();
        }
    });
    // Fills in the countdown, which was created empty, before the first frame. With a length of
    // zero or less the reward callback runs here, before Play returns.
    player.Update();
    return player;
}

double RewardedVideoPlayer::Remaining() const
{
    return std::max(0.0, seconds - (engine::Time::RealtimeSinceStartup() - started));
}

void RewardedVideoPlayer::Update()
{
    const double elapsed = engine::Time::RealtimeSinceStartup() - started;
    // Twelve frames at 8 a second loop every 1.5 s: at 2.0 s, 16 % 12 gives frame 4.
    const int frame = static_cast<int>(elapsed * FRAMES_PER_SECOND) % CLIP_FRAMES;
    if (frame != shownFrame && clip) {
        shownFrame = frame;
        clip->SetSprite(UiFactory::Sprite(ClipFrame(frame)));
    }
    if (paid || !countdown) {
        return;
    }
    if (Remaining() <= 0.0) {
        // Set before the callback so that no later Update can pay again.
        paid = true;
        countdown->SetTerm(REWARD_EARNED_TERM);
        if (rewarded) {
            rewarded();
        }
        return;
    }
    // Rounded up, so 14.2 s left reads 15 and 0.3 s still reads 1. The term is set again only when
    // this number changes.
    const int left = static_cast<int>(std::ceil(Remaining()));
    if (left != shownSeconds) {
        shownSeconds = left;
        countdown->SetTerm(REWARD_IN_TERM, { std::to_string(left) });
    }
}

void RewardedVideoPlayer::Close()
{
    if (closed) {
        return;
    }
    closed = true;
    // Taken first: between frames the object, and this component with it, goes at once.
    const auto closedCallback = std::move(onClosed);
    Object().Destroy();
    if (closedCallback) {
        closedCallback();
    }
}

} // namespace ui
