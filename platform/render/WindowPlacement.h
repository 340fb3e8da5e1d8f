// Where the game's window opens on the desktop: the largest portrait window of
// the design's 9:16 shape that fits the usable area (the desktop without its
// panels) with the window's frame, centred; or the size and place the player
// left it at, as long as that still fits one of the displays. Pure arithmetic,
// so the choice for any desktop can be checked without one.
#pragma once

#include <optional>
#include <vector>

namespace render {

// In desktop pixels; a window's rect is its inside, without the frame.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect&) const = default;
};

// The window manager's decorations around the inside (the title bar on top).
struct WindowFrame {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

class WindowPlacement {
public:
    // The largest 9:16 window (at least 1 x 1) that fits usable with its frame, centred in it.
    static WindowRect Largest(const WindowRect& usable, const WindowFrame& frame);
    // The saved window when its size still fits the display its centre is on
    // (moved inside it if it pokes out), else the largest window on that
    // display, or on the first display when the centre is on none.
    static WindowRect Choose(const std::vector<WindowRect>& usableAreas,
        const std::optional<WindowRect>& saved, const WindowFrame& frame);
};

} // namespace render
