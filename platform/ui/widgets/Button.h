// A button: clicks (press and release on it, no drag) call onClick while it is
// interactable.
#pragma once

#include "platform/ui/core/Signal.h"
#include "platform/ui/widgets/Selectable.h"

namespace ui {

class Button : public Selectable, public PointerClickHandler {
public:
    Signal<> onClick;

    void OnPointerClick(const PointerEvent& event) override;
};

} // namespace ui
