// Rect arithmetic and sibling order.
#include "platform/ui/core/RectTransform.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/render/ScreenFit.h"

namespace ui {

namespace {
// Turns anchors, pivot, offset and size delta into boxes, first in the parent's space
// (LocalRectIn), then on screen by handing a Frame from the root down (FrameIn). No box is stored:
// each query walks up the parents again, so a change above shows at once. Sibling order is kept
// apart from the boxes, as keys drawn from this one counter that all elements share. It only
// rises, so a fresh key sorts after the keys given out before.
double nextSiblingKey = 1.0;
}

RectTransform& RectTransform::Of(engine::SceneObject& object)
{
    if (auto* existing = object.GetComponent<RectTransform>()) {
        return *existing;
    }
    return object.AddComponent<RectTransform>();
}

// An element that wakes takes the newest key and so starts as the last of its siblings.
void RectTransform::Wake()
{
    siblingKey = nextSiblingKey++;
}

void RectTransform::SetAnchors(render::Vec2 min, render::Vec2 max)
{
    engine::VisualEpoch::Set(engine::VisualLayer::Layout, anchorMin, min);
    engine::VisualEpoch::Set(engine::VisualLayer::Layout, anchorMax, max);
}

void RectTransform::Place(
    render::Vec2 min, render::Vec2 max, render::Vec2 newPivot, render::Vec2 position, render::Vec2 delta)
{
    SetAnchors(min, max);
    SetPivot(newPivot);
    SetAnchoredPosition(position);
    SetSizeDelta(delta);
}

void RectTransform::SetTopLeftRect(float x, float y, float width, float height)
{
    Place({ 0, 0 }, { 0, 0 }, { 0, 0 }, { x, y }, { width, height });
}

void RectTransform::Stretch(float inset)
{
    // The delta is taken off the full parent size, so an inset of 10 needs -20: in a 200 by 100
    // parent the box is 180 by 80 at (10, 10).
    Place({ 0, 0 }, { 1, 1 }, { 0.5f, 0.5f }, {}, { -2 * inset, -2 * inset });
}

// Looks at the direct parent only. A plain object between two elements breaks the chain, and the
// lower one is then measured against the design screen.
RectTransform* RectTransform::ParentRect() const
{
    engine::SceneObject* parent = Object().Parent();
    return parent != nullptr ? parent->GetComponent<RectTransform>() : nullptr;
}

render::Vec2 RectTransform::ParentSize() const
{
    const RectTransform* parent = ParentRect();
    return parent != nullptr ? parent->Size() : render::Vec2{ render::DESIGN_WIDTH, render::DESIGN_HEIGHT };
}

render::Rect RectTransform::LocalRect() const
{
    return LocalRectIn(ParentSize());
}

// Anchors give a span in the parent, the delta adds to its size, and the pivot is the fixed point
// the box is laid around. With parent width 400, both x anchors 0.5, pivot 1, offset -10 and delta
// 100, the pivot is at 190 and the box runs from 90 to 190.
render::Rect RectTransform::LocalRectIn(render::Vec2 parent) const
{
    const float left = anchorMin.x * parent.x;
    const float right = anchorMax.x * parent.x;
    const float top = anchorMin.y * parent.y;
    const float bottom = anchorMax.y * parent.y;
    const float w = right - left + sizeDelta.x;
    const float h = bottom - top + sizeDelta.y;
    const float pivotX = left + (right - left) * pivot.x + anchoredPosition.x;
    const float pivotY = top + (bottom - top) * pivot.y + anchoredPosition.y;
    return { pivotX - w * pivot.x, pivotY - h * pivot.y, w, h };
}

render::Vec2 RectTransform::Size() const
{
    const render::Rect local = LocalRect();
    return { local.w, local.h };
}

RectTransform::Frame RectTransform::ScreenFrame() const
{
    // Recurses to the topmost rect, whose frame is taken in an unscaled screen of the design size.
    const RectTransform* parent = ParentRect();
    return FrameIn(parent != nullptr
            ? parent->ScreenFrame()
            : Frame{ { 0, 0 }, 1.0f, 1.0f, { render::DESIGN_WIDTH, render::DESIGN_HEIGHT } });
}

RectTransform::Frame RectTransform::FrameIn(const Frame& up) const
{
    // The parent's size is its frame's size, as ParentSize would find it.
    const render::Rect local = LocalRectIn(up.size);
    // The mirror factor enters x only, and children inherit it through the frame.
    const float sx = up.scaleX * scale * scaleX;
    const float sy = up.scaleY * scale;
    const render::Vec2 pivotLocal{ local.x + local.w * pivot.x, local.y + local.h * pivot.y };
    // The pivot's place depends on the parent's scale alone; the element's own scale then spreads
    // the box around it. With parent origin 100 and scale 2, local x 10, width 50, pivot 0.5 and
    // own scale 0.5, the pivot lands at 170 and the left edge at 145.
    const render::Vec2 pivotScreen{ up.origin.x + pivotLocal.x * up.scaleX,
        up.origin.y + pivotLocal.y * up.scaleY };
    return { { pivotScreen.x - local.w * pivot.x * sx, pivotScreen.y - local.h * pivot.y * sy }, sx, sy,
        { local.w, local.h } };
}

render::Rect RectTransform::ScreenRect() const
{
    return RectOf(ScreenFrame());
}

render::Rect RectTransform::RectOf(const Frame& frame)
{
    render::Rect rect{ frame.origin.x, frame.origin.y, frame.size.x * frame.scaleX,
        frame.size.y * frame.scaleY };
    // A mirrored element still covers a normal box.
    if (rect.w < 0) {
        // A mirrored frame has its origin at the right edge: origin 195 with width -50 becomes x
        // 145 with width 50.
        rect.x += rect.w;
        rect.w = -rect.w;
    }
    return rect;
}

float RectTransform::LossyScale() const
{
    const RectTransform* parent = ParentRect();
    // Leaves scaleX out, so a mirror does not turn the result negative.
    return (parent != nullptr ? parent->LossyScale() : 1.0f) * scale;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    const render::Vec2 parent = ParentSize();
    render::Vec2 delta = sizeDelta;
    if (axis == Axis::Horizontal) {
        // The delta is what the anchor span lacks: size 300 with anchors 0 to 1 in a 400 wide
        // parent gives -100. With anchors apart, the size still follows later changes of the
        // parent.
        delta.x = size - (anchorMax.x - anchorMin.x) * parent.x;
    } else {
        delta.y = size - (anchorMax.y - anchorMin.y) * parent.y;
    }
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    const bool horizontal = edge == Edge::Left || edge == Edge::Right;
    const bool far = edge == Edge::Right || edge == Edge::Bottom;
    // Anchor and pivot both go to the chosen edge, so the inset is the plain gap to it, negative
    // from the far side. Right, inset 10, size 50 in a 400 wide parent covers 340 to 390. The
    // other axis keeps its values.
    const float anchor = far ? 1.0f : 0.0f;
    render::Vec2 min = anchorMin;
    render::Vec2 max = anchorMax;
    render::Vec2 newPivot = pivot;
    render::Vec2 position = anchoredPosition;
    render::Vec2 delta = sizeDelta;
    if (horizontal) {
        min.x = max.x = anchor;
        newPivot.x = anchor;
        position.x = far ? -inset : inset;
        delta.x = size;
    } else {
        min.y = max.y = anchor;
        newPivot.y = anchor;
        position.y = far ? -inset : inset;
        delta.y = size;
    }
    Place(min, max, newPivot, position, delta);
}

std::vector<RectTransform*> RectTransform::Children() const
{
    std::vector<RectTransform*> children;
    AppendChildren(children);
    return children;
}

void RectTransform::AppendChildren(std::vector<RectTransform*>& children) const
{
    // Only the part appended here is sorted; what the caller already had in the buffer keeps its
    // order.
    const auto first = static_cast<std::ptrdiff_t>(children.size());
    const engine::SceneObject& object = Object();
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        engine::SceneObject& child = object.GetChild(i);
        if (child.IsBeingDestroyed()) {
            continue;
        }
        if (auto* rect = child.GetComponent<RectTransform>()) {
            children.push_back(rect);
        }
    }
    const auto bySibling
        = [](const RectTransform* a, const RectTransform* b) { return a->siblingKey < b->siblingKey; };
    // Usually already in order; the stable sort would allocate a buffer each call.
    if (!std::is_sorted(children.begin() + first, children.end(), bySibling)) {
        std::stable_sort(children.begin() + first, children.end(), bySibling);
    }
}

std::size_t RectTransform::SiblingIndex() const
{
    const RectTransform* parent = ParentRect();
    if (parent == nullptr) {
        return 0;
    }
    const auto siblings = parent->Children();
    // An element being destroyed is left out of Children, so its index comes out as the number of
    // remaining siblings.
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void RectTransform::SetSiblingIndex(std::size_t index)
{
    const RectTransform* parent = ParentRect();
    if (parent == nullptr) {
        return;
    }
    const auto before = parent->Children();
    auto siblings = before;
    std::erase(siblings, this);
    // The index counts the list without this element, and one past the end means last. In A B C D,
    // moving A to 2 gives B C A D.
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())), this);
    for (RectTransform* sibling : siblings) {
        // Renumbering the whole list in order makes the keys match it; the layout is marked
        // changed only if the order really differs.
        sibling->siblingKey = nextSiblingKey++;
    }
    if (siblings != before) {
        engine::VisualEpoch::Bump(engine::VisualLayer::Layout);
    }
}

void RectTransform::SetAsFirstSibling()
{
    SetSiblingIndex(0);
}

void RectTransform::SetAsLastSibling()
{
    // A fresh key is enough to come last, so the siblings need no renumbering.
    siblingKey = nextSiblingKey++;
    engine::VisualEpoch::Bump(engine::VisualLayer::Layout);
}

} // namespace ui
