// Routes pointers to the topmost element that takes touches: UI graphics by
// canvas order and drawing order (inside masks, under canvas groups that let
// touches through), then world colliders by sprite order. Handles mouse and
// touch alike, several pointers at once, hover enter and exit, clicks, drags
// past a threshold, the selected text input, and cancels every press when the
// app pauses, so that no press is left without its release.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/InputEvent.h"
#include "platform/ui/input/PointerHandlers.h"
#include "platform/ui/input/RaycastHit.h"

namespace ui {

class EventSystem {
public:
    // Design pixels a press must travel before it becomes a drag.
    static constexpr float DRAG_THRESHOLD = 10.0f;

    // Everything under the point that takes touches, topmost first.
    static std::vector<RaycastHit> RaycastAll(render::Vec2 screenPoint);

    void Handle(const render::InputEvent& event);
    // Ends every press with a cancel (the app went to the background).
    void CancelAll();
    // Cancels presses whose target was switched off or destroyed; once a frame.
    void CheckPresses();

    bool IsPressed(int pointerId) const { return presses.count(pointerId) != 0; }
    bool IsAnyPressed() const { return !presses.empty(); }
    render::Vec2 PointerPosition(int pointerId = 0) const;

    void Select(engine::Component* handler);
    engine::Component* Selected() const { return selected.Get(); }

private:
    struct Press {
        engine::Handle<engine::SceneObject> pressed;
        engine::Handle<engine::Component> down;
        engine::Handle<engine::Component> up;
        engine::Handle<engine::Component> click;
        engine::Handle<engine::Component> drag;
        render::Vec2 pressPosition;
        render::Vec2 lastPosition;
        bool dragging = false;
        bool eligibleForClick = true;
        bool hadTarget = false;
    };

    void Down(int pointerId, render::Vec2 position);
    void Move(int pointerId, render::Vec2 position);
    void Up(int pointerId, render::Vec2 position, bool cancelled);
    void Hover(int pointerId, render::Vec2 position, engine::SceneObject* top);
    PointerEvent MakeEvent(int pointerId, render::Vec2 position, const Press* press) const;

    std::map<int, Press> presses;
    std::map<int, engine::Handle<engine::SceneObject>> hovered;
    std::map<int, render::Vec2> positions;
    engine::Handle<engine::Component> selected;
};

} // namespace ui
