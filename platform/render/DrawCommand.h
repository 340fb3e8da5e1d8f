// One thing a renderer was asked to draw, in design pixels, as the headless
// renderer records it for tests.
#pragma once

#include <optional>
#include <string>

#include "platform/render/Color.h"
#include "platform/render/Geometry.h"

namespace render {

enum class DrawKind { Fill, Image, Text };

struct DrawCommand {
    DrawKind kind = DrawKind::Fill;
    Rect dst;
    Color color;
    // The texture's name for images, the shown text for texts.
    std::string label;
    std::optional<Rect> clip;
    float angle = 0.0f;
};

} // namespace render
