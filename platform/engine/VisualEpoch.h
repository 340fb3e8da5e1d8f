// Counts of the changes that can alter the picture: one for the world (sprites
// under the camera), one for the UI (canvases) and one for what the UI's
// layout reads (rects, texts, pictures' sizes), which moves the UI's as well.
// Every setter of what is drawn (transforms, rects, graphics, canvases,
// sprites, the camera) moves its count on when the value really changes; every
// change of the object tree (objects made, moved, switched on or off,
// destroyed; components added, enabled, removed) moves them all. The UI
// records a layer again, or lays out again, only when its count moved; code
// that changes what is drawn some other way calls Bump itself.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

enum class VisualLayer { World, Ui, Layout, All };

class VisualEpoch {
public:
    static std::uint64_t Now(VisualLayer layer)
    {
        const auto& count = layer == VisualLayer::World ? world : layer == VisualLayer::Layout ? layout : ui;
        return count.load(std::memory_order_relaxed);
    }
    static void Bump(VisualLayer layer = VisualLayer::All)
    {
        if (layer == VisualLayer::World || layer == VisualLayer::All) {
            world.fetch_add(1, std::memory_order_relaxed);
        }
        if (layer == VisualLayer::Layout || layer == VisualLayer::All) {
            layout.fetch_add(1, std::memory_order_relaxed);
        }
        if (layer != VisualLayer::World) {
            ui.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // Stores newValue in field and moves the layer's count on when it differs.
    template <class T, class U> static void Set(VisualLayer layer, T& field, U&& newValue)
    {
        if (!(field == newValue)) {
            field = static_cast<U&&>(newValue);
            Bump(layer);
        }
    }

private:
    // Shared by every engine of the process (tests run several, on threads of
    // their own): a count only has to move, so relaxed order is enough.
    static inline std::atomic<std::uint64_t> world = 0;
    static inline std::atomic<std::uint64_t> ui = 0;
    static inline std::atomic<std::uint64_t> layout = 0;
};

} // namespace engine
