// What the window reports each frame, in design pixels: pointer presses, moves
// and releases (mouse and touch alike), keys, typed text, focus, a lost
// picture and quit.
#pragma once

#include <string>

#include "platform/render/Geometry.h"

namespace render {

// Background and Foreground: the window was minimised or restored (a phone app leaving and coming back).
// Exposed: the window's picture was lost or its size changed, so the next frame must draw it.
enum class InputEventKind {
    PointerDown,
    PointerMove,
    PointerUp,
    KeyDown,
    TextInput,
    Background,
    Foreground,
    Exposed,
    Quit
};

struct InputEvent {
    InputEventKind kind = InputEventKind::PointerMove;
    // The mouse is pointer 0; each finger gets its own id from 1 on.
    int pointerId = 0;
    Vec2 position;
    // Key name for KeyDown ("Escape", "Space", "Backspace", "Return", "Tab"), text for TextInput.
    std::string text;
};

} // namespace render
