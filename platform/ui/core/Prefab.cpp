// Template copies.
#include "platform/ui/core/Prefab.h"

#include "platform/ui/core/RectTransform.h"

namespace ui {

// The rect exists before builder runs, and the scale is set last, so a scale builder gives the
// root is overridden.
engine::SceneObject& Prefab::Instantiate(engine::SceneObject* parent) const
{
    engine::SceneObject& root = engine::SceneObject::Create(name, parent);
    RectTransform::Of(root);
    if (builder) {
        builder(root);
    }
    RectTransform::Of(root).SetScale(1.0f);
    return root;
}

} // namespace ui
