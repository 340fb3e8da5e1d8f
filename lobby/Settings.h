// The account part of the settings panel: the question whether to switch to
// the account that is already linked to the chosen identity, and its answers.
#pragma once

#include <vector>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"

namespace engine {
class SceneObject;
}

class Settings : public EventHandlerComponent {
public:
    std::vector<engine::Handle<engine::SceneObject>> ConfirmLoginUis;

    void ConfirmLogin();
    void DenyLogin();
    void handleEvent(EventSender sender, int eventId, const std::any& data) override;
};
