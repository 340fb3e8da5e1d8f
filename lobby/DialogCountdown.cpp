// The dialogs' countdown on the UI's tween runner.
#include "lobby/DialogCountdown.h"

#include <cmath>
#include <string>

#include "platform/engine/SceneObject.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Label.h"

// Counts a label down in whole seconds on a tween and hides it before running the caller's action,
// while Stop ends the count early.
ui::TweenPtr DialogCountdown::Run(engine::Handle<ui::Label> label, double seconds, std::function<void()> onEnd)
{
    const auto show = [label](float value) {
        if (ui::Label* text = label.Get()) {
            // Rounding up turns 2.3 into "3" and keeps "1" until zero is reached.
            text->SetText(std::to_string(static_cast<int>(std::ceil(value))));
        }
    };
    if (ui::Label* text = label.Get()) {
        text->Object().SetActive(true);
    }
    // Written at once, so the label does not show old text until the first tween step.
    show(static_cast<float>(seconds));
    ui::TweenPtr countdown = ui::UiSystem::Instance().GetTweens().Float(
        static_cast<float>(seconds), 0.0f, seconds, show);
    // Linear easing keeps each number up for one real second.
    countdown->SetEase(ui::Ease::Linear).OnComplete([label, onEnd] {
        if (ui::Label* text = label.Get()) {
            text->Object().SetActive(false);
        }
        if (onEnd) {
            onEnd();
        }
    });
    return countdown;
}

void DialogCountdown::Stop(ui::TweenPtr& countdown)
{
    // An empty pointer is accepted, and the reset makes a second Stop harmless.
    if (countdown) {
        countdown->Kill(ui::Completion::Skip);
        countdown.reset();
    }
}
