// Base of scene components that hear the event bus: the local channel while
// enabled, and the remote channel too when handleRemoteEvents is set.
// Subclasses that override OnEnable or OnDisable must call these versions.
#pragma once

#include <any>

#include "core/EventHandler.h"
#include "platform/engine/Component.h"

class EventHandlerComponent : public engine::Component {
public:
    EventHandlerComponent() = default;
    explicit EventHandlerComponent(bool handleRemoteEvents)
        : handleRemoteEvents(handleRemoteEvents)
    {
    }
    ~EventHandlerComponent() override;

    virtual void handleEvent(EventSender sender, int eventId, const std::any& data) = 0;
    virtual void handleRemoteEvent(EventSender sender, int eventId, const std::any& data);

protected:
    virtual void SubscribeToBus();
    virtual void UnsubscribeFromBus();

    void OnEnable() override;
    void OnDisable() override;

    bool handleRemoteEvents = false;

private:
    EventHandler LocalHandler()
    {
        return EventHandler::Of<&EventHandlerComponent::handleEvent>(this).TrackedBy(LifeToken());
    }
    EventHandler RemoteHandler()
    {
        return EventHandler::Of<&EventHandlerComponent::handleRemoteEvent>(this).TrackedBy(LifeToken());
    }
};
