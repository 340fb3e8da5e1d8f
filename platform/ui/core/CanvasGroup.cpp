// Group lookups up the hierarchy.
#include "platform/ui/core/CanvasGroup.h"

#include "platform/engine/SceneObject.h"

namespace ui {

// Works out how canvas groups affect an object by walking from the object itself up to its root.
// Alphas multiply, so 0.5 inside 0.5 gives 0.25, while a single refusing group settles either
// touch question. Inactive or disabled groups are passed over.
float CanvasGroup::AlphaOf(const engine::SceneObject& object)
{
    float alpha = 1.0f;
    for (const engine::SceneObject* at = &object; at != nullptr; at = at->Parent()) {
        if (const auto* group = at->GetComponent<CanvasGroup>();
            group != nullptr && group->IsActiveAndEnabled()) {
            alpha *= group->alpha;
        }
    }
    return alpha;
}

bool CanvasGroup::InteractableAt(const engine::SceneObject& object)
{
    for (const engine::SceneObject* at = &object; at != nullptr; at = at->Parent()) {
        if (const auto* group = at->GetComponent<CanvasGroup>();
            group != nullptr && group->IsActiveAndEnabled() && !group->interactable) {
            return false;
        }
    }
    return true;
}

// A nested group cannot turn raycasts back on below one that lets them through; with no groups the
// answer is true.
bool CanvasGroup::RaycastsAt(const engine::SceneObject& object)
{
    for (const engine::SceneObject* at = &object; at != nullptr; at = at->Parent()) {
        if (const auto* group = at->GetComponent<CanvasGroup>();
            group != nullptr && group->IsActiveAndEnabled() && !group->blocksRaycasts) {
            return false;
        }
    }
    return true;
}

} // namespace ui
