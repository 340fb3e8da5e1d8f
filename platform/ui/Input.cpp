// Input facade.
#include "platform/ui/Input.h"

#include "platform/ui/UiSystem.h"

namespace ui {

// Passes each question to the UiSystem while one is installed, and otherwise answers false or a
// default point, so callers need no check.
bool Input::GetKeyDown(const std::string& key)
{
    return UiSystem::HasInstance() && UiSystem::Instance().GetKeyDown(key);
}

render::Vec2 Input::PointerPosition()
{
    return UiSystem::HasInstance() ? UiSystem::Instance().GetEvents().PointerPosition(0) : render::Vec2{};
}

bool Input::IsPointerPressed()
{
    return UiSystem::HasInstance() && UiSystem::Instance().GetEvents().IsAnyPressed();
}

} // namespace ui
