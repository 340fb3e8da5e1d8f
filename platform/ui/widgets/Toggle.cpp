// Toggle state.
#include "platform/ui/widgets/Toggle.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/core/Image.h"

namespace ui {

void Toggle::SetIsOn(bool value, Notify notify)
{
    // Setting the current state calls no listener, so one that sets the same value back cannot
    // loop.
    if (value == on) {
        return;
    }
    on = value;
    Show();
    if (notify == Notify::Yes) {
        onValueChanged.Invoke(on);
    }
}

void Toggle::SetSprites(render::Sprite newOn, render::Sprite newOff)
{
    onSprite = std::move(newOn);
    offSprite = std::move(newOff);
    Show();
}

void Toggle::Start()
{
    Selectable::Start();
    Show();
}

void Toggle::Show()
{
    // Until both sprites are given, the image keeps whatever it already shows.
    if (auto* image = Object().GetComponent<Image>(); image != nullptr && onSprite && offSprite) {
        image->SetSprite(on ? onSprite : offSprite);
    }
}

void Toggle::OnPointerClick(const PointerEvent& event)
{
    (void)event;
    if (IsInteractable()) {
        // Uses the default Notify::Yes, so a click reaches the listeners just as a SetIsOn call
        // from code does.
        SetIsOn(!on);
    }
}

} // namespace ui
