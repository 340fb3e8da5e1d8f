// Interface elements over world objects.
#include "core/AttachUiToSceneObject.h"

#include "platform/render/world/Camera.h"
#include "platform/render/world/Transform.h"
#include "platform/ui/core/RectTransform.h"

// Moves the element by a correction instead of computing an absolute place: the screen gap between
// the object's projected point and the element's current pivot, divided by the parent's scale, is
// added to the anchored position. With a parent scale of 2, a gap of 10 moves it by 5.
void AttachUiToSceneObject::Place()
{
    ui::RectTransform* const element = ui.Get();
    engine::SceneObject* const target = anchor.Get();
    const render::Camera* const camera = render::Camera::Main();
    if (element == nullptr || target == nullptr || camera == nullptr) {
        return;
    }
    const render::Vec2 point = camera->WorldToScreenPoint(render::Transform::Of(*target).Position());
    const render::Rect shown = element->ScreenRect();
    const render::Vec2 pivot{ shown.x + shown.w * element->Pivot().x,
        shown.y + shown.h * element->Pivot().y };
    const ui::RectTransform* const parent = element->ParentRect();
    const float parentScale = parent != nullptr ? parent->LossyScale() : 1.0f;
    // Dividing by a zero scale gives no usable position, so the element stays put.
    if (parentScale == 0.0f) {
        return;
    }
    const render::Vec2 at = element->AnchoredPosition();
    element->SetAnchoredPosition(
        { at.x + (point.x - pivot.x) / parentScale, at.y + (point.y - pivot.y) / parentScale });
}
