// Overlap bookkeeping.
#include "platform/render/world/Physics2D.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace render {

// Compares the overlaps found in this Step with those remembered from the last one and tells
// listeners about the differences. The remembered set holds handles, not pointers, so a collider
// may be destroyed between steps. PairLess gives the set its order, first side before second, and
// Tell delivers each report to the listeners on one side's object.
bool Physics2D::PairLess::operator()(const Pair& a, const Pair& b) const
{
    // Ordered by the life tokens, which stay comparable after their target is gone.
    if (a.first.Token().owner_before(b.first.Token())) {
        return true;
    }
    if (b.first.Token().owner_before(a.first.Token())) {
        return false;
    }
    return a.second.Token().owner_before(b.second.Token());
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 world)
{
    std::vector<Collider2D*> hits;
    for (Collider2D* collider : Collider2D::EnabledColliders()) {
        if (collider->OverlapPoint(world)) {
            hits.push_back(collider);
        }
    }
    return hits;
}

void Physics2D::Tell(Collider2D* listenerSide, Collider2D& other, bool enter)
{
    // A callback run earlier in the same Step may have destroyed this side, so null is accepted
    // here.
    if (listenerSide == nullptr || listenerSide->IsBeingDestroyed()) {
        return;
    }
    engine::SceneObject& object = listenerSide->Object();
    // The count is read again on each pass because a callback can change the object's components.
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        engine::Component& component = object.GetComponentAt(i);
        auto* listener = dynamic_cast<TriggerListener*>(&component);
        if (listener == nullptr || !component.IsActiveAndEnabled()) {
            continue;
        }
        engine::RunGuarded(enter ? "OnTriggerEnter2D" : "OnTriggerExit2D",
            [&] { enter ? listener->OnTriggerEnter2D(other) : listener->OnTriggerExit2D(other); });
    }
}

void Physics2D::Step()
{
    std::set<Pair, PairLess> now;
    // A copy of the list, so the loops below do not depend on the shared one staying unchanged.
    const std::vector<Collider2D*> colliders = Collider2D::EnabledColliders();
    for (Collider2D* reporter : colliders) {
        if (!reporter->ReportsOverlaps()) {
            continue;
        }
        for (Collider2D* other : colliders) {
            // Colliders on the same object never report each other. A pair is stored as reporter
            // then other, so two overlapping reporters make two pairs, one in each order.
            if (other != reporter && &other->Object() != &reporter->Object() && reporter->Overlaps(*other)) {
                now.insert({ reporter->GetHandle<Collider2D>(), other->GetHandle<Collider2D>() });
            }
        }
    }
    const auto isEnabled
        = [](const engine::Handle<Collider2D>& handle) { return handle && handle->IsActiveAndEnabled(); };
    std::vector<Pair> exits;
    for (const Pair& pair : overlapping) {
        // A pair ends when the shapes have parted or when either side is gone or no longer active
        // and enabled.
        if (now.find(pair) == now.end() || !isEnabled(pair.first) || !isEnabled(pair.second)) {
            exits.push_back(pair);
        }
    }
    std::vector<Pair> enters;
    for (const Pair& pair : now) {
        if (overlapping.find(pair) == overlapping.end()) {
            enters.push_back(pair);
        }
    }
    // The new state is stored before any listener runs, so OverlapCount called from a callback
    // already gives this step's number. The callbacks are driven by the separate exits and enters
    // lists, with exits told first.
    overlapping = std::move(now);
    for (const Pair& pair : exits) {
        // A destroyed side has nothing left to report about.
        if (pair.first && pair.second) {
            Tell(pair.first.Get(), *pair.second, false);
            Tell(pair.second.Get(), *pair.first, false);
        }
    }
    for (const Pair& pair : enters) {
        // The handles are tested again because an exit or an earlier enter callback may have
        // destroyed a side since the pair was found.
        if (pair.first && pair.second) {
            Tell(pair.first.Get(), *pair.second, true);
            Tell(pair.second.Get(), *pair.first, true);
        }
    }
}

} // namespace render
