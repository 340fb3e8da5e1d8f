// An invisible touch target: takes raycasts over its rect and draws nothing.
#pragma once

#include "platform/ui/core/Graphic.h"

namespace ui {

class NonDrawingGraphic : public Graphic {
public:
    void Draw(render::Renderer&, const render::Rect&, float) override { }
};

} // namespace ui
