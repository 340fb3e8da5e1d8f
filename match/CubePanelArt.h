// The look the cube's panels share: a dialog on the popup toolkit with the
// game's panel art, localised captions and buttons.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/SceneObject.h"
#include "platform/render/Geometry.h"

namespace ui {
class Button;
class Label;
class Popup;
} // namespace ui

class CubePanelArt {
public:
    // A hidden popup with the panel background, placed by its top-left rect in parent.
    static ui::Popup& Dialog(engine::SceneObject& parent, std::string name, render::Rect rect);
    // A label showing a localised term.
    static ui::Label& Caption(
        engine::SceneObject& parent, std::string name, render::Rect rect, std::string term, int fontSize);
    // A button whose text is a localised term.
    static ui::Button& Button(engine::SceneObject& parent, std::string name, render::Rect rect,
        std::string term, std::string_view sprite);
};
