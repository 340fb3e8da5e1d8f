// Parent-relative placement in the world.
#include "platform/render/world/Transform.h"

#include <cmath>
#include <numbers>

namespace render {

// Stores placement relative to a parent and computes world values on demand by recursing up the
// chain of Transforms. Nothing is cached, so moving a parent shows in its children at the next
// read, and each read costs a walk up the ancestors. SetPosition runs the sum of Position
// backwards, so the two must change together.
Transform& Transform::Of(engine::SceneObject& object)
{
    if (auto* existing = object.GetComponent<Transform>()) {
        return *existing;
    }
    return object.AddComponent<Transform>();
}

// Ancestors without a Transform are skipped, not treated as the end of the chain.
const Transform* Transform::ParentTransform() const
{
    for (engine::SceneObject* up = Object().Parent(); up != nullptr; up = up->Parent()) {
        if (const auto* found = up->GetComponent<Transform>()) {
            return found;
        }
    }
    return nullptr;
}

Vec3 Transform::Position() const
{
    const Transform* parent = ParentTransform();
    if (parent == nullptr) {
        return localPosition;
    }
    const Vec3 scale = parent->LossyScale();
    const float angle = parent->Rotation() * std::numbers::pi_v<float> / 180.0f;
    const float x = localPosition.x * scale.x;
    const float y = localPosition.y * scale.y;
    const Vec3 origin = parent->Position();
    // With a parent at (10,0), scaled by 2 and turned 90 degrees, the local point (1,0) scales to
    // (2,0), turns to (0,2) and ends at (10,2).
    return { origin.x + x * std::cos(angle) - y * std::sin(angle),
        origin.y + x * std::sin(angle) + y * std::cos(angle), origin.z + localPosition.z * scale.z };
}

void Transform::SetPosition(Vec3 world)
{
    const Transform* parent = ParentTransform();
    if (parent == nullptr) {
        SetLocalPosition(world);
        return;
    }
    const Vec3 scale = parent->LossyScale();
    // The steps are undone in reverse order: subtract the parent's position, turn by the negative
    // angle, then divide by the scale. World (10,2) under the parent at (10,0) with scale 2 and 90
    // degrees comes back to local (1,0).
    const float angle = -parent->Rotation() * std::numbers::pi_v<float> / 180.0f;
    const Vec3 d = world - parent->Position();
    const float x = d.x * std::cos(angle) - d.y * std::sin(angle);
    const float y = d.x * std::sin(angle) + d.y * std::cos(angle);
    // An axis the parent scales to zero cannot be inverted, so its local coordinate becomes 0
    // instead of a division by zero.
    SetLocalPosition(
        { scale.x != 0 ? x / scale.x : 0, scale.y != 0 ? y / scale.y : 0, scale.z != 0 ? d.z / scale.z : 0 });
}

Vec3 Transform::LossyScale() const
{
    const Transform* parent = ParentTransform();
    if (parent == nullptr) {
        return localScale;
    }
    const Vec3 up = parent->LossyScale();
    return { localScale.x * up.x, localScale.y * up.y, localScale.z * up.z };
}

float Transform::Rotation() const
{
    const Transform* parent = ParentTransform();
    // Angles simply add up and are not wrapped, so the result can go beyond 360 degrees.
    return parent == nullptr ? localRotation : parent->Rotation() + localRotation;
}

} // namespace render
