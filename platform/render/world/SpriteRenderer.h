// Draws a sprite in the world at its object's Transform: 100 sprite pixels to
// a world unit, centred on the sprite's pivot, tinted by colour and alpha.
// Lower drawing orders are drawn first (further back).
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/VisualEpoch.h"
#include "platform/render/Color.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

namespace render {

class Camera;

class SpriteRenderer : public engine::Component {
public:
    static constexpr float PIXELS_PER_UNIT = 100.0f;

    const Sprite& GetSprite() const { return sprite; }
    void SetSprite(Sprite newSprite)
    {
        engine::VisualEpoch::Set(engine::VisualLayer::World, sprite, std::move(newSprite));
    }
    void ClearSprite() { engine::VisualEpoch::Set(engine::VisualLayer::World, sprite, Sprite{}); }
    Color GetColor() const { return color; }
    void SetColor(Color newColor) { engine::VisualEpoch::Set(engine::VisualLayer::World, color, newColor); }
    void SetAlpha(float alpha) { engine::VisualEpoch::Set(engine::VisualLayer::World, color.a, alpha); }
    int SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int order)
    {
        engine::VisualEpoch::Set(engine::VisualLayer::World, sortingOrder, order);
    }
    // Size in world units before the transform's scale; the sprite's own size when unset.
    Vec2 Size() const;
    void SetSize(Vec2 worldSize) { engine::VisualEpoch::Set(engine::VisualLayer::World, size, worldSize); }

    // World-space box (no rotation): x, y of the lower-left corner.
    Rect WorldBounds() const;
    // Design-pixel box under the camera.
    Rect ScreenRect(const Camera& camera) const;

    // Enabled renderers in drawing order (order, then creation).
    static std::vector<SpriteRenderer*> InDrawingOrder();
    void Draw(Renderer& renderer, const Camera& camera) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Sprite sprite;
    Color color;
    int sortingOrder = 0;
    Vec2 size;
};

} // namespace render
