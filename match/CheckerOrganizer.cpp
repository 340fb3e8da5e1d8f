// Stack layout.
#include "match/CheckerOrganizer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Logger.h"

namespace {

float Distance(render::Vec3 a, render::Vec3 b)
{
    const render::Vec3 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

} // namespace

CheckerOrganizer::CheckerOrganizer(render::Vec3 basePosition, render::Vec3 head)
    : basePosition(basePosition)
    , head(head)
{
}

// The ratio of distance to length scales the vector from a to b: 4 along a line of length 10 gives
// the point at four tenths. The zero-length test keeps the division valid even for a negative
// distance.
render::Vec3 CheckerOrganizer::Toward(render::Vec3 a, render::Vec3 b, float distance)
{
    const float length = Distance(a, b);
    if (length <= distance || length == 0.0f) {
        return b;
    }
    return a + (b - a) * (distance / length);
}

void CheckerOrganizer::OverrideSize(float size)
{
    overrideSize = size;
    Reorder();
    Logger::Log("OverrideSize: " + std::to_string(size));
}

void CheckerOrganizer::Add(render::Transform& child)
{
    children.emplace_back(&child);
    Reorder();
}

void CheckerOrganizer::Remove(const render::Transform& child)
{
    std::erase_if(children, [&](const auto& held) { return held.Get() == &child; });
    Reorder();
}

void CheckerOrganizer::RemoveLast()
{
    if (!children.empty()) {
        children.pop_back();
        Reorder();
    }
}

float CheckerOrganizer::GetSize(const render::Transform& child) const
{
    return child.LocalScale().y * (overrideSize > 0.0f ? overrideSize : child.LossyScale().y);
}

void CheckerOrganizer::Reorder()
{
    // Handles that no longer hold an object are dropped first, because every later step
    // dereferences the remaining ones.
    std::erase_if(children, [](const auto& held) { return !held; });
    if (children.empty()) {
        return;
    }
    const std::size_t count = children.size();
    // Both ends are pulled in by half of the checker that sits there, so the outer checkers stay
    // within the base and the head.
    const render::Vec3 start = Toward(basePosition, head, GetSize(*children.front()) * 0.5f);
    const render::Vec3 end = Toward(head, basePosition, GetSize(*children.back()) * 0.5f);
    const float length = Distance(basePosition, head);
    float total = 0.0f;
    for (const auto& child : children) {
        total += GetSize(*child);
    }
    // Fifteen checkers of size 1 on a length of 8 total 15, so they are spread: the ends lie 7
    // apart and 14 gaps give a step of 0.5. Five such checkers fit and sit 1 apart.
    const bool spread = length < total;
    const float step = spread && count > 1 ? Distance(start, end) / static_cast<float>(count - 1) : 0.0f;
    float along = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        render::Transform& child = *children[i];
        // A single checker longer than its stack sits at the start.
        const float distance = spread ? static_cast<float>(i) * step : along;
        // The running offset grows before the held check, so a checker still in flight keeps its
        // slot free and those above it don't close the gap.
        along += GetSize(child);
        if (heldInPlace && heldInPlace(child)) {
            continue;
        }
        child.SetPosition(Toward(start, end, distance));
    }
}
