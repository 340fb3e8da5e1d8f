// One element under a screen point: the object, and the names tests and game
// code ask about.
#pragma once

#include <string>

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

namespace ui {

struct RaycastHit {
    engine::Handle<engine::SceneObject> object;
    std::string name;
    std::string parentName;
    // World colliders come after every UI element.
    bool world = false;
};

} // namespace ui
