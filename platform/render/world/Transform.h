// Where a scene object sits in the world: position, uniform-or-not scale and a
// rotation about z, each relative to the nearest ancestor with a Transform.
// Objects without one sit at the origin.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/VisualEpoch.h"
#include "platform/render/world/Vec3.h"

namespace render {

class Transform : public engine::Component {
public:
    // The object's transform, added when it has none.
    static Transform& Of(engine::SceneObject& object);

    Vec3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(Vec3 position)
    {
        engine::VisualEpoch::Set(engine::VisualLayer::World, localPosition, position);
    }
    Vec3 LocalScale() const { return localScale; }
    void SetLocalScale(Vec3 scale)
    {
        engine::VisualEpoch::Set(engine::VisualLayer::World, localScale, scale);
    }
    void SetUniformScale(float scale) { SetLocalScale({ scale, scale, scale }); }
    float LocalRotation() const { return localRotation; }
    // Degrees, counter-clockwise.
    void SetLocalRotation(float degrees)
    {
        engine::VisualEpoch::Set(engine::VisualLayer::World, localRotation, degrees);
    }

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    // The product of the scales up the parents.
    Vec3 LossyScale() const;
    float Rotation() const;

private:
    const Transform* ParentTransform() const;

    Vec3 localPosition;
    Vec3 localScale{ 1, 1, 1 };
    float localRotation = 0.0f;
};

} // namespace render
