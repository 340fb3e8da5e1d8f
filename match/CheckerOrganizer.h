// The layout of one stack: its checkers placed from the base towards the head, edge to edge, or
// spread evenly between the two ends when they do not fit.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/render/world/Transform.h"

class CheckerOrganizer {
public:
    CheckerOrganizer(render::Vec3 basePosition, render::Vec3 head);

    // Each checker's length along the stack is its local y scale times this (above 0), else
    // times its world y scale.
    void OverrideSize(float size);
    void Add(render::Transform& child);
    void Remove(const render::Transform& child);
    void RemoveLast();
    float GetSize(const render::Transform& child) const;
    void Reorder();

    // Checkers the layout leaves where they are (those still flying to their place).
    void SetHeldInPlace(std::function<bool(const render::Transform&)> held) { heldInPlace = std::move(held); }

    // Where the point at `distance` from a towards b lies; b itself when it is no farther.
    static render::Vec3 Toward(render::Vec3 a, render::Vec3 b, float distance);

    render::Vec3 basePosition;
    render::Vec3 head;
    std::vector<engine::Handle<render::Transform>> children;
    float overrideSize = -1.0f;

private:
    std::function<bool(const render::Transform&)> heldInPlace;
};
