// Keeps a label's box exactly as wide as its text (a badge or bubble that
// grows with what it says), keeping its anchors.
#pragma once

#include "platform/engine/Component.h"

class AutoSizeTextWidth : public engine::Component {
public:
    float lastWidth = -1.0f;

protected:
    void Update() override;
};
