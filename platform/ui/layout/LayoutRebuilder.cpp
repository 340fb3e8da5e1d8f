// Layout passes: inner groups first so outer ones measure settled children,
// then outer first so inner ones lay out in their final boxes.
#include "platform/ui/layout/LayoutRebuilder.h"

#include <algorithm>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/layout/LayoutGroup.h"

namespace ui {

namespace {
// children holds the children of every element on the way down, each list above its parent's.
void Collect(RectTransform& rect, std::vector<LayoutGroup*>& groups, std::vector<RectTransform*>& children)
{
    if (!rect.Object().IsActiveInHierarchy()) {
        return;
    }
    if (auto* group = rect.Object().GetComponent<LayoutGroup>();
        group != nullptr && group->IsActiveAndEnabled()) {
        groups.push_back(group);
    }
    const std::size_t first = children.size();
    rect.AppendChildren(children);
    const std::size_t end = children.size();
    for (std::size_t i = first; i < end; ++i) {
        Collect(*children[i], groups, children);
    }
    children.resize(first);
}

void Run(std::vector<LayoutGroup*>& groups)
{
    std::stable_sort(groups.begin(), groups.end(),
        [](const LayoutGroup* a, const LayoutGroup* b) { return a->Depth() > b->Depth(); });
    for (LayoutGroup* group : groups) {
        group->Rebuild();
    }
    std::reverse(groups.begin(), groups.end());
    for (LayoutGroup* group : groups) {
        group->Rebuild();
    }
}
} // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root)
{
    std::vector<LayoutGroup*> groups;
    std::vector<RectTransform*> children;
    Collect(root, groups, children);
    Run(groups);
}

void LayoutRebuilder::RebuildAll()
{
    std::vector<LayoutGroup*> groups;
    std::vector<RectTransform*> children;
    for (Canvas* canvas : Canvas::InDrawingOrder()) {
        Collect(RectTransform::Of(canvas->Object()), groups, children);
    }
    Run(groups);
}

} // namespace ui
