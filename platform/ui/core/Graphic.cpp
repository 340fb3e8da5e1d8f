// Graphic defaults.
#include "platform/ui/core/Graphic.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/core/RectTransform.h"

namespace ui {

// Asks for the object's RectTransform on waking and uses its screen rect as the touch area unless
// a subclass overrides that.
void Graphic::Wake()
{
    RectTransform::Of(Object());
}

RectTransform& Graphic::Rect() const
{
    return RectTransform::Of(Object());
}

bool Graphic::Raycast(render::Vec2 screenPoint) const
{
    return Rect().ScreenRect().Contains(screenPoint);
}

} // namespace ui
