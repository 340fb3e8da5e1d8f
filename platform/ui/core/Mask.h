// Clips the drawing and the touches of everything below it to its own rect
// (a scroll view's viewport).
#pragma once

#include "platform/engine/Component.h"

namespace ui {

class Mask : public engine::Component { };

} // namespace ui
