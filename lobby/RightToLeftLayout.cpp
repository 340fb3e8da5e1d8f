// Mirroring a UI branch for right-to-left languages.
#include "lobby/RightToLeftLayout.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/loc/Localization.h"

namespace {

// Moves boxes and flips text alignment to suit the current language's direction. Start subscribes
// to language changes and runs Apply, which walks the branch through Visit. The first visit
// records an element's position and alignment under its instance id, and later passes calculate
// from that record, not from what is on screen. Repeated passes therefore do not flip anything
// back, and a left-to-right language restores the original layout.
ui::HorizontalAlign Mirrored(ui::HorizontalAlign align)
{
    switch (align) {
    case ui::HorizontalAlign::Left:
        return ui::HorizontalAlign::Right;
    case ui::HorizontalAlign::Right:
        return ui::HorizontalAlign::Left;
    default:
        return align;
    }
}

// A box fixed from its parent's left edge (anchors and pivot on the left).
bool IsLeftPlaced(const ui::RectTransform& rect)
{
    return rect.AnchorMin().x == 0.0f && rect.AnchorMax().x == 0.0f && rect.Pivot().x == 0.0f;
}

} // namespace

void RightToLeftLayout::Start()
{
    const engine::Handle<RightToLeftLayout> self = GetHandle<RightToLeftLayout>();
    subscription = ui::Localization::Shared().Subscribe([self] {
        if (self) {
            self->Apply();
        }
    });
    Apply();
}

void RightToLeftLayout::OnDestroy()
{
    // Zero means Start never subscribed, so there is nothing to release.
    if (subscription != 0) {
        ui::Localization::Shared().Unsubscribe(subscription);
    }
}

void RightToLeftLayout::Apply()
{
    mirrored = ui::Localization::Shared().IsCurrentRightToLeft();
    // Only the children are visited; the object carrying this component keeps its own place.
    for (std::size_t i = 0; i < Object().ChildCount(); ++i) {
        Visit(Object().GetChild(i), mirrored);
    }
}

void RightToLeftLayout::Visit(engine::SceneObject& object, bool mirror)
{
    if (object.IsBeingDestroyed()) {
        return;
    }
    auto* rect = object.GetComponent<ui::RectTransform>();
    auto* label = object.GetComponent<ui::Label>();
    // try_emplace leaves an existing record alone, so values that have already been mirrored never
    // overwrite the originals.
    const auto [entry, added] = originals.try_emplace(object.InstanceId());
    Original& original = entry->second;
    if (added) {
        original.x = rect != nullptr ? rect->AnchoredPosition().x : 0.0f;
        original.hasLabel = label != nullptr;
        if (label != nullptr) {
            original.align = label->GetSettings().horizontal;
        }
    }
    if (rect != nullptr && IsLeftPlaced(*rect) && object.GetComponent<KeepLeftToRight>() == nullptr) {
        const ui::RectTransform* parent = rect->ParentRect();
        const float parentWidth = parent != nullptr ? parent->Size().x : 0.0f;
        const float width = rect->Size().x;
        // In a parent 1000 wide, a box 200 wide at x 50 moves to 1000 - 50 - 200 = 750, which
        // leaves the same 50 at the right. Widths are read on each pass, so a later resize needs
        // another Apply.
        const float x = mirror && parent != nullptr ? parentWidth - original.x - width : original.x;
        rect->SetAnchoredPosition({ x, rect->AnchoredPosition().y });
    }
    // A label added after the first visit has no recorded alignment and is left as it is.
    if (label != nullptr && original.hasLabel) {
        label->Settings().horizontal = mirror ? Mirrored(original.align) : original.align;
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        Visit(object.GetChild(i), mirror);
    }
}
