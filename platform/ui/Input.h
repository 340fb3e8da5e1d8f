// Game code's view of the keyboard and pointer this frame, from the UiSystem.
#pragma once

#include <string>

#include "platform/render/Geometry.h"

namespace ui {

class Input {
public:
    // Whether the key ("Escape", "Space", ...) went down in this frame.
    static bool GetKeyDown(const std::string& key);
    static render::Vec2 PointerPosition();
    static bool IsPointerPressed();
};

} // namespace ui
