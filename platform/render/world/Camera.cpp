// World-to-screen mapping.
#include "platform/render/world/Camera.h"

#include <algorithm>
#include <vector>

#include "platform/render/world/Transform.h"

namespace render {

namespace {
// Keeps the enabled cameras in the order they were enabled and converts between world units, with
// y up, and design pixels, with y down. Main takes the front of that list, so disabling the first
// camera hands over to the next. Both conversions measure from Centre, which is the world origin
// when the object has no Transform.
std::vector<Camera*>& Enabled()
{
    static std::vector<Camera*> cameras;
    return cameras;
}
} // namespace

Camera* Camera::Main()
{
    return Enabled().empty() ? nullptr : Enabled().front();
}

void Camera::OnEnable()
{
    Enabled().push_back(this);
}

void Camera::OnDisable()
{
    std::erase(Enabled(), this);
}

Vec3 Camera::Centre() const
{
    const auto* transform = GetComponent<Transform>();
    return transform != nullptr ? transform->Position() : Vec3{};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const
{
    const Vec3 centre = Centre();
    const float ppu = PixelsPerUnit();
    // With size 9.6, a point 9.6 units above the centre is half of DESIGN_HEIGHT away in pixels,
    // so it lands at y 0, the top edge.
    return { DESIGN_WIDTH * 0.5f + (world.x - centre.x) * ppu,
        DESIGN_HEIGHT * 0.5f - (world.y - centre.y) * ppu };
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const
{
    const Vec3 centre = Centre();
    const float ppu = PixelsPerUnit();
    return { centre.x + (screen.x - DESIGN_WIDTH * 0.5f) / ppu,
        centre.y - (screen.y - DESIGN_HEIGHT * 0.5f) / ppu, 0 };
}

} // namespace render
