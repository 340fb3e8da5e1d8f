// World sprites.
#include "platform/render/world/SpriteRenderer.h"

#include <algorithm>

#include "platform/render/SpriteDraw.h"
#include "platform/render/world/Camera.h"
#include "platform/render/world/Transform.h"

namespace render {

namespace {
// Keeps the enabled sprite renderers and works out where each one's sprite lands on the screen.
// Draw takes its rectangle from ScreenRect, which maps WorldBounds through the camera, which in
// turn combines Size with the Transform. The rectangle leaves rotation out; Draw passes the angle
// separately.
std::vector<SpriteRenderer*>& Enabled()
{
    static std::vector<SpriteRenderer*> renderers;
    return renderers;
}
} // namespace

void SpriteRenderer::OnEnable()
{
    Enabled().push_back(this);
}

void SpriteRenderer::OnDisable()
{
    std::erase(Enabled(), this);
}

std::vector<SpriteRenderer*> SpriteRenderer::InDrawingOrder()
{
    std::vector<SpriteRenderer*> ordered = Enabled();
    // The sort is stable, so renderers with equal orders stay in the order they were enabled and
    // do not swap places between frames.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->sortingOrder < b->sortingOrder; });
    return ordered;
}

Vec2 SpriteRenderer::Size() const
{
    // Both sides must be positive for a set size to count; otherwise a 200 by 100 pixel sprite
    // measures 2 by 1 units.
    if (size.x > 0 && size.y > 0) {
        return size;
    }
    return sprite.Size() * (1.0f / PIXELS_PER_UNIT);
}

Rect SpriteRenderer::WorldBounds() const
{
    const auto* transform = GetComponent<Transform>();
    const Vec3 position = transform != nullptr ? transform->Position() : Vec3{};
    const Vec3 scale = transform != nullptr ? transform->LossyScale() : Vec3{ 1, 1, 1 };
    const Vec2 extent = Size();
    // A mirrored, negative scale must not give a negative width or height.
    const float w = extent.x * std::abs(scale.x);
    const float h = extent.y * std::abs(scale.y);
    // The pivot's y is measured from the top while world y grows upwards, hence the 1 minus: with
    // pivot y 0 the box hangs its full height below the position.
    return { position.x - w * sprite.pivot.x, position.y - h * (1.0f - sprite.pivot.y), w, h };
}

Rect SpriteRenderer::ScreenRect(const Camera& camera) const
{
    const Rect world = WorldBounds();
    // World y runs up and screen y down, so the box's upper world edge becomes the top of the
    // screen rectangle.
    const Vec2 topLeft = camera.WorldToScreenPoint({ world.x, world.Bottom(), 0 });
    const float ppu = camera.PixelsPerUnit();
    return { topLeft.x, topLeft.y, world.w * ppu, world.h * ppu };
}

void SpriteRenderer::Draw(Renderer& renderer, const Camera& camera) const
{
    if (!sprite || color.a <= 0.0f) {
        return;
    }
    const auto* transform = GetComponent<Transform>();
    // The sign flips because Transform angles are counter-clockwise with y up, and the screen's y
    // points down.
    const float angle = transform != nullptr ? -transform->Rotation() : 0.0f;
    SpriteDraw::Simple(renderer, sprite, ScreenRect(camera), color, angle);
}

} // namespace render
