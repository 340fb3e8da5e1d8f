// The emoji bubble's animation: a bool "showing" that fades and scales the bubble in when it
// becomes true and out when it becomes false.
#pragma once

#include <string_view>

#include "platform/engine/Component.h"
#include "platform/ui/tween/Tween.h"

class BubbleAnimator : public engine::Component {
public:
    static constexpr double SHOW_SECONDS = 0.25;
    static constexpr double HIDE_SECONDS = 0.3;
    static constexpr std::string_view SHOWING = "showing";

    bool GetBool(std::string_view name) const { return name == SHOWING && showing; }
    void SetBool(std::string_view name, bool value);

protected:
    void Wake() override;

private:
    void Apply(float amount);

    bool showing = false;
    ui::TweenPtr animation;
};
