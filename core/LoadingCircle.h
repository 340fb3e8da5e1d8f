// A spinner: turns its picture clockwise at a steady rate while it is shown.
#pragma once

#include "platform/engine/Component.h"

class LoadingCircle : public engine::Component {
public:
    // Degrees per second, counter-clockwise; negative turns clockwise.
    float rotateSpeed = -370.0f;

protected:
    void Update() override;
};
