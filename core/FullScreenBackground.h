// Stretches a world sprite (a backdrop) to fill the main camera's view
// exactly, once, then removes itself. The view is the portrait design screen,
// which the window shows letterboxed.
#pragma once

#include "platform/engine/Component.h"

class FullScreenBackground : public engine::Component {
protected:
    void Wake() override;
};
