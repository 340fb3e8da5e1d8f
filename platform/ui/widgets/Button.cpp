// Button clicks.
#include "platform/ui/widgets/Button.h"

namespace ui {

void Button::OnPointerClick(const PointerEvent& event)
{
    (void)event;
    if (IsInteractable()) {
        // Checked at the click, so a button disabled mid-press stays silent.
        onClick.Invoke();
    }
}

} // namespace ui
