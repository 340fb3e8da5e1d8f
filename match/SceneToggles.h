// Null-safe switches for the gameplay screen's objects and popups (a reference the scene left
// unset does nothing).
#pragma once

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/popup/Popup.h"

namespace SceneToggles {

inline void SetActive(const engine::Handle<engine::SceneObject>& object, bool active)
{
    if (engine::SceneObject* target = object.Get()) {
        target->SetActive(active);
    }
}

inline void Show(const engine::Handle<ui::Popup>& popup)
{
    if (ui::Popup* target = popup.Get()) {
        target->Show();
    }
}

// Hides a popup that is on show; one already hidden or hiding is left alone.
inline void Hide(const engine::Handle<ui::Popup>& popup)
{
    if (ui::Popup* target = popup.Get(); target != nullptr && target->IsOnShow()) {
        target->Hide();
    }
}

} // namespace SceneToggles
