// Fading the bubble in and out.
#include "match/BubbleAnimator.h"

#include "platform/ui/UiSystem.h"
#include "platform/ui/core/CanvasGroup.h"
#include "platform/ui/core/RectTransform.h"

// Turns the showing flag into a tween between hidden and shown, whose steps set the bubble's alpha
// and scale through Apply; Wake makes sure there is a CanvasGroup and applies the starting state
// at once.
void BubbleAnimator::Wake()
{
    if (GetComponent<ui::CanvasGroup>() == nullptr) {
        Object().AddComponent<ui::CanvasGroup>();
    }
    Apply(showing ? 1.0f : 0.0f);
}

void BubbleAnimator::SetBool(std::string_view name, bool value)
{
    if (name != SHOWING || value == showing) {
        return;
    }
    showing = value;
    if (animation) {
        animation->Kill();
    }
    const engine::Handle<BubbleAnimator> self = GetHandle<BubbleAnimator>();
    const float from = value ? 0.0f : 1.0f;
    const float to = value ? 1.0f : 0.0f;
    animation = ui::UiSystem::Instance().GetTweens().Float(
        from, to, value ? SHOW_SECONDS : HIDE_SECONDS, [self](float amount) {
            if (self) {
                self->Apply(amount);
            }
        });
}

void BubbleAnimator::Apply(float amount)
{
    if (auto* group = GetComponent<ui::CanvasGroup>()) {
        group->SetAlpha(amount);
    }
    // Runs from 0.6 of full size when hidden to 1 when shown; halfway, at 0.5, it is 0.8.
    ui::RectTransform::Of(Object()).SetScale(0.6f + 0.4f * amount);
}
