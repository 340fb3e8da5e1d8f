// Grows an interface picture to cover its box without distortion: the extra
// goes to the height or the width by the picture's aspect, and a picture that
// grew taller can be pinned to its parent's top or bottom edge.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/Geometry.h"

namespace ui {
class Canvas;
}

class ImageFullScreen : public engine::Component {
public:
    enum class Snap { NONE = 0, TOP = 1, BOTTOM = 2 };

    engine::Handle<ui::Canvas> canvas;
    Snap snap = Snap::NONE;

    // The size delta for a picture of aspect (width / height) in a box of width x height.
    static render::Vec2 SizeDeltaFor(float aspect, float width, float height);

protected:
    void Start() override;
};
