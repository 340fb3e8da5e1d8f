// An on/off switch: a click flips it; the on and off sprites swap on its image.
#pragma once

#include "platform/render/Sprite.h"
#include "platform/ui/core/Signal.h"
#include "platform/ui/widgets/Selectable.h"

namespace ui {

class Toggle : public Selectable, public PointerClickHandler {
public:
    bool IsOn() const { return on; }
    void SetIsOn(bool value, Notify notify = Notify::Yes);
    void SetSprites(render::Sprite onSprite, render::Sprite offSprite);

    Signal<bool> onValueChanged;

    void OnPointerClick(const PointerEvent& event) override;

protected:
    void Start() override;

private:
    void Show();

    bool on = false;
    render::Sprite onSprite;
    render::Sprite offSprite;
};

} // namespace ui
