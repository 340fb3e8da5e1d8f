// The size in pixels of the screen the game is shown on: the window's output
// (or the recording renderer's image), which the design is letterboxed into.
// Without a UI it is the design size.
#pragma once

namespace ui {

class Screen {
public:
    static int Width();
    static int Height();
};

} // namespace ui
