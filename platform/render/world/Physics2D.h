// Overlap queries and reports between 2D colliders. Step runs once a frame,
// after objects moved: a reporting collider that starts or stops overlapping
// another tells both sides; a collider that is disabled or destroyed while
// overlapping ends with an exit to whoever is left.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/render/world/Collider2D.h"

namespace render {

class Physics2D {
public:
    // Enabled colliders containing the world point.
    static std::vector<Collider2D*> OverlapPointAll(Vec2 world);

    void Step();
    std::size_t OverlapCount() const { return overlapping.size(); }

private:
    using Pair = std::pair<engine::Handle<Collider2D>, engine::Handle<Collider2D>>;
    struct PairLess {
        bool operator()(const Pair& a, const Pair& b) const;
    };
    static void Tell(Collider2D* listenerSide, Collider2D& other, bool enter);

    std::set<Pair, PairLess> overlapping;
};

} // namespace render
