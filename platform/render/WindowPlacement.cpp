// The window's size and place.
#include "platform/render/WindowPlacement.h"

#include <algorithm>
#include <cmath>

#include "platform/render/ScreenFit.h"

namespace render {
namespace {

// Works out where the window opens by fitting a rect and its frame into the desktop's usable
// areas. Choose starts from the saved rect, finds the display holding its centre, and either
// shifts the rect inside or falls back to Largest. Inside takes the frame off a length and stops
// at 1, so sizes stay positive even when the frame is larger than the area. Nothing is stored
// between calls.
int Inside(int outer, int frameA, int frameB)
{
    return std::max(1, outer - frameA - frameB);
}

// Half-open, so a point on the edge shared by two neighbouring displays belongs to one of them:
// with widths of 1920, x = 1920 is on the second.
bool ContainsPoint(const WindowRect& area, int x, int y)
{
    return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

// The first coordinate that keeps [start, start + size) inside [areaStart, areaStart + areaSize).
int Clamp(int start, int size, int areaStart, int areaSize)
{
    return std::clamp(start, areaStart, std::max(areaStart, areaStart + areaSize - size));
}

} // namespace

WindowRect WindowPlacement::Largest(const WindowRect& usable, const WindowFrame& frame)
{
    const int roomWidth = Inside(usable.width, frame.left, frame.right);
    const int roomHeight = Inside(usable.height, frame.top, frame.bottom);
    constexpr double SHAPE = DESIGN_WIDTH / DESIGN_HEIGHT;
    int height = roomHeight;
    int width = static_cast<int>(std::lround(height * SHAPE));
    // Too wide at full height, so the width decides: 500 x 1000 of room first gives 563 x 1000,
    // then 500 x 889.
    if (width > roomWidth) {
        width = roomWidth;
        height = std::min(roomHeight, static_cast<int>(std::lround(width / SHAPE)));
    }
    width = std::max(1, width);
    height = std::max(1, height);
    return { usable.x + frame.left + (roomWidth - width) / 2,
        usable.y + frame.top + (roomHeight - height) / 2, width, height };
}

WindowRect WindowPlacement::Choose(const std::vector<WindowRect>& usableAreas,
    const std::optional<WindowRect>& saved, const WindowFrame& frame)
{
    if (usableAreas.empty()) {
        return saved.value_or(
            WindowRect{ 0, 0, static_cast<int>(DESIGN_WIDTH / 2), static_cast<int>(DESIGN_HEIGHT / 2) });
    }
    if (!saved || saved->width <= 0 || saved->height <= 0) {
        return Largest(usableAreas.front(), frame);
    }
    const int centreX = saved->x + saved->width / 2;
    const int centreY = saved->y + saved->height / 2;
    const auto home = std::find_if(usableAreas.begin(), usableAreas.end(),
        [&](const WindowRect& area) { return ContainsPoint(area, centreX, centreY); });
    if (home == usableAreas.end()) {
        return Largest(usableAreas.front(), frame);
    }
    const WindowRect& area = *home;
    if (saved->width > Inside(area.width, frame.left, frame.right)
        || saved->height > Inside(area.height, frame.top, frame.bottom)) {
        return Largest(area, frame);
    }
    // Clamped with the frame included, then shifted back to the inside. Frameless, x = 1500 with
    // width 585 on a 1920 area moves to 1335.
    const int x = Clamp(saved->x - frame.left, saved->width + frame.left + frame.right, area.x, area.width);
    const int y = Clamp(saved->y - frame.top, saved->height + frame.top + frame.bottom, area.y, area.height);
    return { x + frame.left, y + frame.top, saved->width, saved->height };
}

} // namespace render
