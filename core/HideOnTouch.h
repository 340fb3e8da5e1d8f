// The dimmed overlay behind a drawer: touching it closes the drawer.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/input/PointerHandlers.h"

namespace ui {
class Drawer;
}

class HideOnTouch : public engine::Component, public ui::PointerDownHandler, public ui::PointerUpHandler {
public:
    engine::Handle<ui::Drawer> drawer;

    void OnPointerDown(const ui::PointerEvent& event) override;
    void OnPointerUp(const ui::PointerEvent& event) override;
};
