// Closing a drawer from its overlay.
#include "core/HideOnTouch.h"

#include "core/Logger.h"
#include "platform/ui/popup/Drawer.h"

void HideOnTouch::OnPointerDown(const ui::PointerEvent& /*event*/)
{
    Logger::Log("OverlayTouched");
    if (ui::Drawer* const target = drawer.Get()) {
        target->Close();
    }
}

void HideOnTouch::OnPointerUp(const ui::PointerEvent& /*event*/)
{
    Logger::Log("OverlayUnTouched");
}
