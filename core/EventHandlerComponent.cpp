// Subscription of a component's handlers while it is enabled.
#include "core/EventHandlerComponent.h"

#include "core/Events.h"

EventHandlerComponent::~EventHandlerComponent()
{
    // A subclass that keeps hearing while disabled still goes off the bus with
    // its object; removing a handler that is not there does nothing.
    Events::localEventHandlers.Remove(LocalHandler());
    Events::remoteEventHandlers.Remove(RemoteHandler());
}

void EventHandlerComponent::handleRemoteEvent(EventSender, int, const std::any&) { }

void EventHandlerComponent::SubscribeToBus()
{
    Events::localEventHandlers.Add(LocalHandler());
    if (handleRemoteEvents) {
        Events::remoteEventHandlers.Add(RemoteHandler());
    }
}

void EventHandlerComponent::UnsubscribeFromBus()
{
    Events::localEventHandlers.Remove(LocalHandler());
    if (handleRemoteEvents) {
        Events::remoteEventHandlers.Remove(RemoteHandler());
    }
}

void EventHandlerComponent::OnEnable()
{
    SubscribeToBus();
}

void EventHandlerComponent::OnDisable()
{
    UnsubscribeFromBus();
}
