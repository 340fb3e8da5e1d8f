// Popup states and animations.
#include "platform/ui/popup/Popup.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/CanvasGroup.h"
#include "platform/ui/core/RectTransform.h"

namespace ui {

namespace {
// Drives a popup through showing, visible, hiding and hidden by fading and scaling it with tweens.
// Show and Hide start a tween whose completion calls Finish, which settles the final look, raises
// the event and may start the auto-hide timer. The immediate variants set the end state directly,
// without notice or event. The counter here is shared by all popups, so a higher shownOrder means
// shown later.
double nextShownOrder = 1;
}

const std::string& Popup::Name() const
{
    return Object().Name();
}

void Popup::Wake()
{
    RectTransform::Of(Object());
    if (Object().GetComponent<CanvasGroup>() == nullptr) {
        Object().AddComponent<CanvasGroup>();
    }
    // Invisible and untouchable before the popup system learns of it.
    Apply(0.0f, 1.0f, false);
    UiSystem::Instance().GetPopups().Register(*this);
}

void Popup::OnDestroy()
{
    if (animation) {
        animation->Kill();
    }
    if (autoHide) {
        autoHide->Kill();
    }
    // The UI system may already be gone at shutdown, so it is asked for only while it exists.
    if (UiSystem::HasInstance()) {
        UiSystem::Instance().GetPopups().Unregister(*this);
    }
}

void Popup::SetAnimationSeconds(double show, double hide)
{
    showSeconds = show;
    hideSeconds = hide;
}

void Popup::Apply(float alpha, float scale, bool touches)
{
    if (auto* group = Object().GetComponent<CanvasGroup>()) {
        group->SetAlpha(alpha);
        group->SetBlocksRaycasts(touches);
    }
    RectTransform::Of(Object()).SetScale(scale);
}

void Popup::Show()
{
    // A popup that is still hiding passes this check: its hide tween is killed and it shows again.
    if (state == PopupState::Showing || state == PopupState::Visible) {
        return;
    }
    if (animation) {
        animation->Kill();
    }
    // Set before the notice, so a listener already sees the new state.
    state = PopupState::Showing;
    shownOrder = nextShownOrder++;
    UiSystem::Instance().GetPopups().NotifyAction(*this, PopupAction::Show);
    engine::Handle<Popup> self = GetHandle<Popup>();
    animation = UiSystem::Instance().GetTweens().Float(0.0f, 1.0f, showSeconds, [self](float t) {
        // Scale grows from 0.85 to 1, at half way 0.925. Touches count from the first step.
        if (self) {
            self->Apply(t, 0.85f + 0.15f * t, true);
        }
    });
    animation->SetEase(Ease::OutQuad).SetTarget(this).OnComplete([self] {
        if (self) {
            self->Finish(PopupState::Visible);
        }
    });
}

void Popup::Hide()
{
    if (state == PopupState::Hiding || state == PopupState::Hidden) {
        return;
    }
    if (animation) {
        animation->Kill();
    }
    if (autoHide) {
        autoHide->Kill();
    }
    state = PopupState::Hiding;
    UiSystem::Instance().GetPopups().NotifyAction(*this, PopupAction::Hide);
    engine::Handle<Popup> self = GetHandle<Popup>();
    animation = UiSystem::Instance().GetTweens().Float(1.0f, 0.0f, hideSeconds, [self](float t) {
        if (self) {
            // Here t runs from 1 down to 0, so scale shrinks from 1 to 0.9 and touches are off
            // from the first step.
            self->Apply(t, 0.9f + 0.1f * t, false);
        }
    });
    animation->SetEase(Ease::InQuad).SetTarget(this).OnComplete([self] {
        if (self) {
            self->Finish(PopupState::Hidden);
        }
    });
}

void Popup::ShowImmediately()
{
    if (animation) {
        animation->Kill();
    }
    shownOrder = nextShownOrder++;
    Apply(1.0f, 1.0f, true);
    state = PopupState::Visible;
}

void Popup::HideImmediately()
{
    if (animation) {
        animation->Kill();
    }
    if (autoHide) {
        autoHide->Kill();
    }
    Apply(0.0f, 1.0f, false);
    state = PopupState::Hidden;
}

void Popup::Finish(PopupState reached)
{
    state = reached;
    if (reached == PopupState::Visible) {
        Apply(1.0f, 1.0f, true);
        onShown.Invoke();
        // The time counts from the end of the show animation; zero or less means the popup stays
        // until hidden.
        if (autoHideSeconds > 0) {
            engine::Handle<Popup> self = GetHandle<Popup>();
            autoHide = UiSystem::Instance().GetTweens().Timer(autoHideSeconds, [self] {
                if (self) {
                    self->Hide();
                }
            });
            autoHide->SetTarget(this);
        }
        return;
    }
    Apply(0.0f, 1.0f, false);
    onHidden.Invoke();
    // Comes last, so the onHidden handlers run before the object is told to go.
    if (destroyAfterHide) {
        Object().Destroy();
    }
}

} // namespace ui
