// Puts the player's flag on one image, once, when the screen starts: for the
// places that show nothing else of the player.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace ui {
class Image;
}

class InfoLoader : public engine::Component {
public:
    bool isOpponent = false;
    engine::Handle<ui::Image> flagImage;

protected:
    void Start() override;
};
