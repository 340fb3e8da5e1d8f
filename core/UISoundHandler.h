// Gives a button its click sound: placed on the button's object, each click is
// logged and played through the sound player.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace ui {
class Button;
}

class UISoundHandler : public engine::Component {
public:
    // Kept from the scene's settings; nothing reads them.
    bool button = true;

protected:
    void Wake() override;
    // For a button added after this component.
    void Start() override;
    void OnDestroy() override;

private:
    // Listens to the button on this object; false when there is none yet.
    bool Attach();
    void OnClick();

    engine::Handle<ui::Button> clicked;
    int listener = 0;
};
