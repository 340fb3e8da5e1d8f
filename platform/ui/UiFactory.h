// Builds the usual UI pieces in code with the game's art: panels, images,
// labels, buttons, toggles, sliders, input fields and scroll views, each
// placed by a top-left rect in its parent. Scene builders use it so a screen
// reads as a list of widgets.
//
//     auto& canvas = ui::Canvas::CreateIfNotFound("LobbyCanvas", 10);
//     auto& play = ui::UiFactory::CreateButton(canvas.Object(), "PlayButton", {340, 1500, 400, 140}, "Play");
//     play.onClick.AddListener([] { ... });
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/SceneObject.h"
#include "platform/render/Geometry.h"
#include "platform/render/Sprite.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/ScrollView.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/Toggle.h"

namespace ui {

class UiFactory {
public:
    // A built-in picture ("Images/ui/button"); empty (plain colour) when missing.
    static render::Sprite Sprite(std::string_view name);

    static engine::SceneObject& CreateObject(
        engine::SceneObject& parent, std::string name, render::Rect rect);
    static Image& CreateImage(engine::SceneObject& parent, std::string name, render::Rect rect,
        render::Sprite sprite, ImageType type = ImageType::Simple);
    // A plain colour block.
    static Image& CreatePanel(
        engine::SceneObject& parent, std::string name, render::Rect rect, render::Color color);
    static Label& CreateLabel(engine::SceneObject& parent, std::string name, render::Rect rect,
        std::string text, int fontSize = 40, HorizontalAlign align = HorizontalAlign::Center);
    static Button& CreateButton(engine::SceneObject& parent, std::string name, render::Rect rect,
        std::string text, std::string_view sprite = "Images/ui/button");
    static Toggle& CreateToggle(engine::SceneObject& parent, std::string name, render::Rect rect, bool on);
    static Slider& CreateSlider(
        engine::SceneObject& parent, std::string name, render::Rect rect, float value);
    static InputField& CreateInputField(engine::SceneObject& parent, std::string name, render::Rect rect,
        std::string placeholder, int limit = 0);
    // Destroys every child of parent (at the end of the frame, or at once between frames).
    static void DestroyAllChildren(engine::SceneObject& parent);
    // A masked viewport with a content object under it that grows with a vertical layout.
    static ScrollView& CreateScrollView(engine::SceneObject& parent, std::string name, render::Rect rect);
};

} // namespace ui
