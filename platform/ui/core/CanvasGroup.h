// Fades a whole branch of UI and switches its touches off: the alpha of every
// group above an element multiplies its colour; a group that does not block
// raycasts or is not interactable passes that on to everything below it.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/VisualEpoch.h"

namespace engine {
class SceneObject;
}

namespace ui {

class CanvasGroup : public engine::Component {
public:
    float Alpha() const { return alpha; }
    void SetAlpha(float newAlpha) { engine::VisualEpoch::Set(engine::VisualLayer::Ui, alpha, newAlpha); }
    bool Interactable() const { return interactable; }
    void SetInteractable(bool on) { interactable = on; }
    bool BlocksRaycasts() const { return blocksRaycasts; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts = on; }

    static float AlphaOf(const engine::SceneObject& object);
    static bool InteractableAt(const engine::SceneObject& object);
    static bool RaycastsAt(const engine::SceneObject& object);

private:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

} // namespace ui
