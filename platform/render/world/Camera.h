// The orthographic camera looking at the world: its size is half the view's
// height in world units, its Transform's position the view's centre. Maps
// world points to design pixels and back.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/VisualEpoch.h"
#include "platform/render/Geometry.h"
#include "platform/render/ScreenFit.h"
#include "platform/render/world/Vec3.h"

namespace render {

class Camera : public engine::Component {
public:
    // The first enabled camera, or null.
    static Camera* Main();

    float OrthographicSize() const { return size; }
    void SetOrthographicSize(float newSize)
    {
        engine::VisualEpoch::Set(engine::VisualLayer::World, size, newSize > 0 ? newSize : size);
    }
    // Design pixels per world unit.
    float PixelsPerUnit() const { return DESIGN_HEIGHT * 0.5f / size; }

    Vec2 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec2 screen) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Vec3 Centre() const;

    float size = 9.6f;
};

} // namespace render
