// Stacks the active children of its object one after another, vertically or
// horizontally, with padding and spacing; can size the children on the cross
// axis to its width (or height) and on the main axis to their preferred size,
// and can grow its own rect to fit them (a scroll view's content). Set the
// fields when adding it; a later change calls
// engine::VisualEpoch::Bump(engine::VisualLayer::Layout), or the layout does not run again.
#pragma once

#include "platform/engine/Component.h"
#include "platform/render/Geometry.h"

namespace ui {

class RectTransform;

enum class LayoutDirection { Vertical, Horizontal };
enum class LayoutAlign { Start, Center, End };

struct Padding {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

class LayoutGroup : public engine::Component {
public:
    LayoutDirection direction = LayoutDirection::Vertical;
    float spacing = 0.0f;
    Padding padding;
    LayoutAlign crossAlign = LayoutAlign::Start;
    // Stretch children across the cross axis.
    bool expandCross = true;
    // Give children their preferred size along the main axis.
    bool controlMainSize = true;
    // Resize this rect along the main axis to its content.
    bool fitContent = false;

    void Rebuild();
    render::Vec2 PreferredSize();
    // A child's preferred size as layout sees it.
    static render::Vec2 PreferredSizeOf(RectTransform& child);
    int Depth() const;
};

} // namespace ui
