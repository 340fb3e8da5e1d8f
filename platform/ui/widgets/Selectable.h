// What buttons, toggles and sliders share: an interactable switch (also off
// under a non-interactable canvas group) and a colour tint of their target
// graphic for normal, pressed and disabled.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/Color.h"
#include "platform/ui/input/PointerHandlers.h"

namespace ui {

class Graphic;

// Whether setting a value calls its change listeners.
enum class Notify { Yes, No };

class Selectable : public engine::Component, public PointerDownHandler, public PointerUpHandler {
public:
    bool Interactable() const { return interactable; }
    void SetInteractable(bool on);
    // Interactable, and so is every canvas group above.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed; }

    // The graphic to tint; the first graphic on the object when not set.
    void SetTargetGraphic(Graphic* graphic);

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;

protected:
    void Start() override;
    void Update() override;
    void ApplyTint();

private:
    bool interactable = true;
    bool pressed = false;
    engine::Handle<Graphic> target;
    render::Color baseColor;
    bool baseKnown = false;
    int shownState = -1;
};

} // namespace ui
