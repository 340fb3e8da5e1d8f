// The pointer callbacks a component takes by deriving from the matching
// interface. The event system gives each to the nearest component at or above
// the touched object that has it. Every OnPointerDown is followed by exactly
// one OnPointerUp (event.cancelled on a cancel).
#pragma once

#include <string>

#include "platform/ui/input/PointerEvent.h"

namespace ui {

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& event) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& event) = 0;
};

class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEvent& event) = 0;
};

class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEvent& event) = 0;
};

// Drags: begin once the pointer moved past the drag threshold, then every
// move, then an end (also on a cancel). A press that turned into a drag is no click.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent& event) { (void)event; }
    virtual void OnDrag(const PointerEvent& event) = 0;
    virtual void OnEndDrag(const PointerEvent& event) { (void)event; }
};

// Typed text and editing keys for the selected element (an input field).
class TextInputHandler {
public:
    virtual ~TextInputHandler() = default;
    virtual void OnSelect() { }
    virtual void OnDeselect() { }
    virtual void OnTextInput(const std::string& text) = 0;
    // "Backspace", "Return", "Escape", "Tab".
    virtual void OnKey(const std::string& key) = 0;
};

} // namespace ui
