// Pins an interface element over a world object (a label over a checker
// stack): the element's pivot goes to where the main camera shows the object,
// when created and then every frame.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

namespace ui {
class RectTransform;
}

class AttachUiToSceneObject : public engine::Component {
public:
    engine::Handle<ui::RectTransform> ui;
    engine::Handle<engine::SceneObject> anchor;

    // Moves the element now.
    void Place();

protected:
    void Wake() override { Place(); }
    void Update() override { Place(); }
};
