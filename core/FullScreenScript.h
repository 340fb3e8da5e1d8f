// A developer aid: writes the main camera's view size and its object's sprite
// size to the engine's log when created.
#pragma once

#include "platform/engine/Component.h"

class FullScreenScript : public engine::Component {
protected:
    void Wake() override;
};
