// The stand-in ad network's video: a full-screen placeholder clip (frames the
// art generator drew) with a countdown to the reward and a close button. It
// pays once, when the clip has run its whole length; closing it before that
// pays nothing. Closing calls back and removes it.
#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace ui {

class Button;
class Image;
class Label;

class RewardedVideoPlayer : public engine::Component {
public:
    static constexpr const char* CANVAS_NAME = "RewardedVideoCanvas";
    // Above every canvas of the game, dialogs included.
    static constexpr int SORT_ORDER = 20000;
    static constexpr double FRAMES_PER_SECOND = 8.0;
    static constexpr int CLIP_FRAMES = 12;

    // Texts the player shows (localisation terms).
    static constexpr const char* REWARD_IN_TERM = "AdRewardIn";
    static constexpr const char* REWARD_EARNED_TERM = "AdRewardEarned";
    static constexpr const char* AD_BADGE_TERM = "AdBadge";

    // Builds the player on its own canvas and starts the clip.
    static RewardedVideoPlayer& Play(
        double seconds, std::function<void()> rewarded, std::function<void()> closed);

    // What the close button does.
    void Close();
    bool HasPaid() const { return paid; }
    double Remaining() const;
    engine::Handle<Button> CloseButton() const { return closeButton; }

protected:
    void Update() override;

private:
    double seconds = 0.0;
    double started = 0.0;
    bool paid = false;
    bool closed = false;
    int shownFrame = -1;
    int shownSeconds = -1;
    std::function<void()> rewarded;
    std::function<void()> onClosed;
    engine::Handle<Image> clip;
    engine::Handle<Label> countdown;
    engine::Handle<Button> closeButton;
};

} // namespace ui
