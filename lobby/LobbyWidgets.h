// The pieces the lobby's screens are made of, in the game's look: dialogs,
// localised captions and buttons, message popups, and buttons bound to a
// component's operation (nothing happens once the component is gone).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Geometry.h"
#include "platform/ui/widgets/Button.h"

namespace ui {
class Label;
class Popup;
} // namespace ui

class LobbyWidgets {
public:
    static constexpr const char* BUTTON = "Images/ui/button";
    static constexpr const char* BUTTON_GREY = "Images/ui/button_grey";
    static constexpr const char* BUTTON_ORANGE = "Images/ui/button_orange";
    static constexpr const char* BUTTON_BLUE = "Images/ui/button_blue";

    // A hidden popup with the panel art and its title term (none when empty).
    static ui::Popup& Dialog(engine::SceneObject& canvas, std::string name, render::Rect rect, std::string titleTerm);
    static ui::Label& Caption(
        engine::SceneObject& parent, std::string name, render::Rect rect, std::string term, int fontSize = 44);
    static ui::Button& Button(engine::SceneObject& parent, std::string name, render::Rect rect, std::string term,
        std::string_view sprite = BUTTON);
    // A round button showing an icon (Images/icons/<icon>).
    static ui::Button& IconButton(engine::SceneObject& parent, std::string name, render::Rect rect, std::string_view icon);
    // A popup with a text and one button that hides it.
    static engine::Handle<ui::Popup> Message(engine::SceneObject& canvas, std::string name, std::string term);
    // The popup's close button in its top corner.
    static void CloseButton(ui::Popup& popup, float width);

    // Calls (component.*operation)() on a tap while the component lives.
    template <class T> static void Bind(ui::Button& button, engine::Handle<T> component, void (T::*operation)())
    {
        button.onClick.AddListener([component, operation] {
            if (T* target = component.Get()) {
                (target->*operation)();
            }
        });
    }
    template <class T> static void Bind(ui::Button& button, engine::Handle<T> component, std::function<void(T&)> action)
    {
        button.onClick.AddListener([component, action] {
            if (T* target = component.Get()) {
                action(*target);
            }
        });
    }
};
