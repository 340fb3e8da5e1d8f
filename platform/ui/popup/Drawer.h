// A panel that slides in from the left edge and back out (the lobby's side
// menu); the popup toolkit's drawer callback hears each open and close as it starts.
#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/tween/Tween.h"

namespace ui {

// The behaviour type the drawer callback receives.
enum class DrawerAction { Open = 0, Close = 1 };

class Drawer : public engine::Component {
public:
    static constexpr double SLIDE_SECONDS = 0.25;

    void Open();
    void Close();
    bool IsOpen() const { return open; }
    bool IsAnimating() const { return animation && animation->IsActive(); }

protected:
    void Wake() override;

private:
    void Slide(float to);

    bool open = false;
    TweenPtr animation;
};

} // namespace ui
