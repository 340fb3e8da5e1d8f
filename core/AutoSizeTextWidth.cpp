// Label width following its text.
#include "core/AutoSizeTextWidth.h"

#include "platform/ui/core/Label.h"
#include "platform/ui/core/RectTransform.h"

// Resizes only when the preferred width differs from lastWidth, whose starting value of -1 lets
// even a first width of 0 be applied.
void AutoSizeTextWidth::Update()
{
    ui::Label* const label = GetComponent<ui::Label>();
    if (label == nullptr) {
        return;
    }
    const float width = label->PreferredWidth();
    if (width != lastWidth) {
        ui::RectTransform::Of(Object()).SetSizeWithCurrentAnchors(ui::Axis::Horizontal, width);
        lastWidth = width;
    }
}
