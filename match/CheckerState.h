// A checker's world position and local scale at one moment: the two ends of its flight.
#pragma once

#include "platform/render/world/Transform.h"

struct CheckerState {
    render::Vec3 scale;
    render::Vec3 position;

    static CheckerState Of(const render::Transform& transform)
    {
        return { transform.LocalScale(), transform.Position() };
    }
    void ApplyTo(render::Transform& transform) const
    {
        transform.SetLocalScale(scale);
        transform.SetPosition(position);
    }
    // The state a fraction t of the way from `from` to `to`.
    static CheckerState Between(const CheckerState& from, const CheckerState& to, float t)
    {
        return { from.scale + (to.scale - from.scale) * t,
            from.position + (to.position - from.position) * t };
    }
};
