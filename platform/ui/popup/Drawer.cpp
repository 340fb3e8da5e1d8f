// Drawer slide.
#include "platform/ui/popup/Drawer.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/RectTransform.h"

namespace ui {

// Slides a panel between x = 0 when open and minus its own width when closed, where Wake puts it
// at once. Open and Close ignore repeated calls, set the flag, notify the popups and then start
// the slide.
void Drawer::Wake()
{
    RectTransform& rect = RectTransform::Of(Object());
    rect.SetAnchoredPosition({ -rect.Size().x, rect.AnchoredPosition().y });
}

void Drawer::Slide(float to)
{
    if (animation) {
        animation->Kill();
    }
    RectTransform& rect = RectTransform::Of(Object());
    engine::Handle<RectTransform> target = rect.GetHandle<RectTransform>();
    // Starting from the present position lets a drawer reversed halfway turn round without a jump.
    const render::Vec2 from = rect.AnchoredPosition();
    animation = UiSystem::Instance().GetTweens().Float(from.x, to, SLIDE_SECONDS, [target, from](float x) {
        if (target) {
            target->SetAnchoredPosition({ x, from.y });
        }
    });
    animation->SetEase(Ease::OutQuad).SetTarget(this);
}

void Drawer::Open()
{
    if (open) {
        return;
    }
    open = true;
    UiSystem::Instance().GetPopups().NotifyDrawer(DrawerAction::Open, Object().Name());
    Slide(0.0f);
}

void Drawer::Close()
{
    if (!open) {
        return;
    }
    open = false;
    UiSystem::Instance().GetPopups().NotifyDrawer(DrawerAction::Close, Object().Name());
    // The width is read anew, so a panel resized since Wake still leaves completely.
    Slide(-RectTransform::Of(Object()).Size().x);
}

} // namespace ui
