// Stacking layout.
#include "platform/ui/layout/LayoutGroup.h"

#include <algorithm>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/ui/core/Graphic.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/layout/LayoutElement.h"

namespace ui {

namespace {
// Stacks a group's children along one axis. Rebuild first fits its own rect to the content if
// asked, then walks the children with a running offset and writes each one's rect. PreferredSize
// and PreferredSizeOf call each other, so nested groups are measured from the inside out without
// being laid out. Measuring and placing both take their children from the filter here, so an
// inactive or ignored child takes neither room nor spacing. Depth gives LayoutRebuilder its sort
// key.
std::vector<RectTransform*> LaidOutChildren(const engine::SceneObject& object)
{
    std::vector<RectTransform*> children;
    for (RectTransform* child : RectTransform::Of(const_cast<engine::SceneObject&>(object)).Children()) {
        const auto* element = child->Object().GetComponent<LayoutElement>();
        if (child->Object().IsActiveSelf() && (element == nullptr || !element->ignoreLayout)) {
            children.push_back(child);
        }
    }
    return children;
}
} // namespace

render::Vec2 LayoutGroup::PreferredSizeOf(RectTransform& child)
{
    engine::SceneObject& object = child.Object();
    render::Vec2 size = child.Size();
    // A nested group is measured by its content along its own direction only; the other axis keeps
    // the current size. A vertical group 300 wide whose content needs 120 gives {300, 120}.
    if (auto* group = object.GetComponent<LayoutGroup>(); group != nullptr && group->IsActiveAndEnabled()) {
        const render::Vec2 preferred = group->PreferredSize();
        size = group->direction == LayoutDirection::Vertical ? render::Vec2{ size.x, preferred.y }
                                                             : render::Vec2{ preferred.x, size.y };
    } else {
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            // Only the first Graphic counts: the loop stops there even when it reports no
            // preferred size, and the child's current size then stands.
            if (auto* graphic = dynamic_cast<Graphic*>(&object.GetComponentAt(i))) {
                const render::Vec2 preferred = graphic->PreferredSize();
                if (preferred.x > 0 || preferred.y > 0) {
                    size = preferred;
                }
                break;
            }
        }
    }
    // Overrides come last so they win over both group and graphic, each axis by itself. Zero is a
    // real size here; only a negative value leaves the measured one.
    if (const auto* element = object.GetComponent<LayoutElement>()) {
        if (element->preferredWidth >= 0) {
            size.x = element->preferredWidth;
        }
        if (element->preferredHeight >= 0) {
            size.y = element->preferredHeight;
        }
    }
    return size;
}

render::Vec2 LayoutGroup::PreferredSize()
{
    const bool vertical = direction == LayoutDirection::Vertical;
    float main = vertical ? padding.top + padding.bottom : padding.left + padding.right;
    float cross = 0;
    const auto children = LaidOutChildren(Object());
    for (std::size_t i = 0; i < children.size(); ++i) {
        const render::Vec2 size = controlMainSize ? PreferredSizeOf(*children[i]) : children[i]->Size();
        // Spacing goes between children, not before the first. Three children 40 high with spacing
        // 5 and padding 10 above and below give 20 + 120 + 10 = 150. Without children only the
        // padding remains.
        main += (vertical ? size.y : size.x) + (i > 0 ? spacing : 0.0f);
        cross = std::max(cross, vertical ? size.x : size.y);
    }
    cross += vertical ? padding.left + padding.right : padding.top + padding.bottom;
    return vertical ? render::Vec2{ cross, main } : render::Vec2{ main, cross };
}

void LayoutGroup::Rebuild()
{
    RectTransform& own = RectTransform::Of(Object());
    const bool vertical = direction == LayoutDirection::Vertical;
    if (fitContent) {
        const render::Vec2 preferred = PreferredSize();
        own.SetSizeWithCurrentAnchors(
            vertical ? Axis::Vertical : Axis::Horizontal, vertical ? preferred.y : preferred.x);
    }
    // Read after the fit above, so the box is the resized one.
    const render::Vec2 box = own.Size();
    const float crossSpace
        = vertical ? box.x - padding.left - padding.right : box.y - padding.top - padding.bottom;
    float at = vertical ? padding.top : padding.left;
    for (RectTransform* child : LaidOutChildren(Object())) {
        const render::Vec2 current = child->Size();
        const render::Vec2 preferred = controlMainSize ? PreferredSizeOf(*child) : current;
        const float mainSize = vertical ? preferred.y : preferred.x;
        // A stretched child fills the whole cross space, which makes the alignment offsets below
        // zero.
        const float crossSize = expandCross ? crossSpace : (vertical ? current.x : current.y);
        float crossAt = vertical ? padding.left : padding.top;
        if (crossAlign == LayoutAlign::Center) {
            // With a box 200 wide and padding 10 left and 30 right, the cross space is 160; a
            // child 100 wide starts at 10 + 30 = 40 when centred and at 10 + 60 = 70 at the end.
            crossAt += (crossSpace - crossSize) * 0.5f;
        } else if (crossAlign == LayoutAlign::End) {
            crossAt += crossSpace - crossSize;
        }
        // Taken before the rect is written and put back after it, so placing a child leaves its
        // scale as it was.
        const float scale = child->Scale();
        if (vertical) {
            child->SetTopLeftRect(crossAt, at, crossSize, mainSize);
        } else {
            child->SetTopLeftRect(at, crossAt, mainSize, crossSize);
        }
        child->SetScale(scale);
        at += mainSize + spacing;
    }
}

int LayoutGroup::Depth() const
{
    int depth = 0;
    for (const engine::SceneObject* up = Object().Parent(); up != nullptr; up = up->Parent()) {
        ++depth;
    }
    return depth;
}

} // namespace ui
