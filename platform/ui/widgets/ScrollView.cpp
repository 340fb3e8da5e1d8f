// Scrolling arithmetic: the content's top-left offset inside the viewport.
#include "platform/ui/widgets/ScrollView.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/ui/core/RectTransform.h"

namespace ui {

void ScrollView::SetContent(RectTransform* newContent)
{
    content = newContent;
    if (newContent != nullptr) {
        // The content hangs from the viewport's top-left corner.
        const render::Vec2 size = newContent->Size();
        newContent->SetAnchors({ 0, 0 }, { 1, 0 });
        newContent->SetPivot({ 0, 0 });
        newContent->SetAnchoredPosition({ 0, 0 });
        // The anchors span the parent's width and meet vertically, so a delta of 0 fits the width
        // while size.y keeps the height, measured before the anchors changed it.
        newContent->SetSizeDelta({ 0, size.y });
    }
}

void ScrollView::SetViewport(RectTransform* newViewport)
{
    viewport = newViewport;
}

// Without a viewport, the scroll view's own rect serves as one.
RectTransform& ScrollView::ViewportRect() const
{
    return viewport ? *viewport : RectTransform::Of(Object());
}

// How far the content can scroll on each axis: 900 high in a 300 viewport gives 600. Content that
// fits gives 0, never less, which keeps the clamp range in SetOffset valid.
render::Vec2 ScrollView::Overflow() const
{
    if (!content) {
        return {};
    }
    const render::Vec2 inner = content->Size();
    const render::Vec2 outer = ViewportRect().Size();
    return { std::max(0.0f, inner.x - outer.x), std::max(0.0f, inner.y - outer.y) };
}

// The offset is the negated position: content moved to y = -120 is scrolled down by 120.
render::Vec2 ScrollView::Offset() const
{
    if (!content) {
        return {};
    }
    const render::Vec2 position = content->AnchoredPosition();
    return { -position.x, -position.y };
}

// Dragging, the normalised setters and the per-frame Update all move the content through here, so
// the limits and the change report live in one place. An axis that is switched off is forced to 0.
void ScrollView::SetOffset(render::Vec2 offset)
{
    if (!content) {
        return;
    }
    const render::Vec2 overflow = Overflow();
    offset.x = horizontal ? std::clamp(offset.x, 0.0f, overflow.x) : 0.0f;
    offset.y = vertical ? std::clamp(offset.y, 0.0f, overflow.y) : 0.0f;
    content->SetAnchoredPosition({ -offset.x, -offset.y });
    // Read after the move, because both getters work from the content's current position.
    const render::Vec2 now{ HorizontalNormalizedPosition(), VerticalNormalizedPosition() };
    if (now != lastReported) {
        // Stored before the call, so a listener that sets the same position again does not trigger
        // another report. The initial -1, -1 lies outside 0..1, so the first call reports.
        lastReported = now;
        onValueChanged.Invoke(now);
    }
}

float ScrollView::VerticalNormalizedPosition() const
{
    const float overflow = Overflow().y;
    // The axis is flipped: an offset of 150 out of 600 gives 0.75. Content that fits counts as
    // being at the top.
    return overflow > 0 ? 1.0f - Offset().y / overflow : 1.0f;
}

void ScrollView::SetVerticalNormalizedPosition(float position)
{
    const bool wasVertical = vertical;
    // SetOffset zeroes an axis that is off, so the flag is raised for this call and then put back.
    vertical = true;
    SetOffset({ Offset().x, (1.0f - std::clamp(position, 0.0f, 1.0f)) * Overflow().y });
    vertical = wasVertical;
}

float ScrollView::HorizontalNormalizedPosition() const
{
    const float overflow = Overflow().x;
    return overflow > 0 ? Offset().x / overflow : 0.0f;
}

void ScrollView::SetHorizontalNormalizedPosition(float position)
{
    const bool wasHorizontal = horizontal;
    horizontal = true;
    SetOffset({ std::clamp(position, 0.0f, 1.0f) * Overflow().x, Offset().y });
    horizontal = wasHorizontal;
}

void ScrollView::OnDrag(const PointerEvent& event)
{
    const float scale = ViewportRect().LossyScale();
    const render::Vec2 offset = Offset();
    // Screen movement is divided by the scale to get rect units: at scale 2, a pointer moving up
    // 30 raises the offset by 15, so the content follows the pointer.
    SetOffset({ offset.x - event.delta.x / scale, offset.y - event.delta.y / scale });
}

void ScrollView::Update()
{
    // Content that shrank keeps the view inside its ends.
    SetOffset(Offset());
}

} // namespace ui
