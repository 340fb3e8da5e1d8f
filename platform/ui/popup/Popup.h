// A dialog of the popup toolkit: named by its object, shown and hidden with an
// animation (fade and scale), in one of four states. While hidden it stays
// active (its components keep listening) but is invisible and takes no
// touches. It can hide itself a while after it is shown, be destroyed once
// hidden, close on the back button unless that is blocked.
#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/core/Signal.h"
#include "platform/ui/tween/Tween.h"

namespace ui {

enum class PopupState { Hidden, Showing, Visible, Hiding };
// The type the global popup callback receives.
enum class PopupAction { Show = 1, Hide = 2 };

class Popup : public engine::Component {
public:
    static constexpr double SHOW_SECONDS = 0.25;
    static constexpr double HIDE_SECONDS = 0.2;

    void Show();
    void Hide();
    // No animation, no callbacks: straight to the state.
    void ShowImmediately();
    void HideImmediately();

    PopupState State() const { return state; }
    bool IsVisible() const { return state == PopupState::Visible; }
    bool IsHidden() const { return state == PopupState::Hidden; }
    // Visible, showing or hiding.
    bool IsOnShow() const { return state != PopupState::Hidden; }
    const std::string& Name() const;

    // 0: stays until hidden.
    void SetAutoHide(double seconds) { autoHideSeconds = seconds; }
    void SetDestroyAfterHide(bool on) { destroyAfterHide = on; }
    void SetHideOnBackButton(bool on) { hideOnBack = on; }
    bool HidesOnBackButton() const { return hideOnBack; }
    void SetBackButtonBlocked(bool blocked) { backBlocked = blocked; }
    bool IsBackButtonBlocked() const { return backBlocked; }
    void SetAnimationSeconds(double show, double hide);
    double ShownAt() const { return shownOrder; }

    Signal<> onShown;
    Signal<> onHidden;

protected:
    void Wake() override;
    void OnDestroy() override;

private:
    void Apply(float alpha, float scale, bool touches);
    void Finish(PopupState reached);

    PopupState state = PopupState::Hidden;
    double autoHideSeconds = 0;
    bool destroyAfterHide = false;
    bool hideOnBack = true;
    bool backBlocked = false;
    double showSeconds = SHOW_SECONDS;
    double hideSeconds = HIDE_SECONDS;
    double shownOrder = 0;
    TweenPtr animation;
    TweenPtr autoHide;
};

} // namespace ui
