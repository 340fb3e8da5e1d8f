// Screen size facade.
#include "platform/ui/Screen.h"

#include <cmath>

#include "platform/render/ScreenFit.h"
#include "platform/ui/UiSystem.h"

namespace ui {

namespace {

// Takes the current renderer's fitted output size, or the design size while there is no UiSystem
// or its renderer is null. Both dimensions are rounded to the nearest whole pixel, not truncated.
render::Vec2 OutputSize()
{
    if (UiSystem::HasInstance() && UiSystem::Instance().GetRenderer() != nullptr) {
        return UiSystem::Instance().GetRenderer()->Fit().OutputSize();
    }
    return { render::DESIGN_WIDTH, render::DESIGN_HEIGHT };
}

} // namespace

int Screen::Width()
{
    return static_cast<int>(std::lround(OutputSize().x));
}

int Screen::Height()
{
    return static_cast<int>(std::lround(OutputSize().y));
}

} // namespace ui
