// What a pointer handler is told: which pointer, where it is and where it was
// pressed (design pixels), how far it moved since the last event, and, on a
// release, whether the press was cancelled (app paused, target switched off)
// rather than lifted.
#pragma once

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Geometry.h"

namespace ui {

struct PointerEvent {
    int pointerId = 0;
    render::Vec2 position;
    render::Vec2 pressPosition;
    render::Vec2 delta;
    bool cancelled = false;
    bool dragging = false;
    // The object the press went to, and the topmost object under the pointer now.
    engine::Handle<engine::SceneObject> pressed;
    engine::Handle<engine::SceneObject> hovered;
};

} // namespace ui
