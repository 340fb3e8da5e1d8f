// The countdown the forced-rating and rules dialogs hold their buttons behind:
// the label shows the seconds left, rounded up, and is hidden at the end, when
// the caller's action makes the buttons usable.
#pragma once

#include <functional>

#include "platform/engine/Handle.h"
#include "platform/ui/tween/Tween.h"

namespace ui {
class Label;
}

class DialogCountdown {
public:
    // Shows the label, then counts from seconds down to 0 over as many seconds.
    static ui::TweenPtr Run(engine::Handle<ui::Label> label, double seconds, std::function<void()> onEnd);
    // Stops a running countdown without its end (the dialog goes).
    static void Stop(ui::TweenPtr& countdown);
};
