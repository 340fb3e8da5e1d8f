// One subscriber of an event channel: the callable together with its identity,
// the target object and a method tag. Two handlers are equal when both match,
// which is what lets an object remove exactly the handler it added.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <utility>

#include "core/EventSender.h"

class EventHandler {
public:
    using Callback = std::function<void(EventSender sender, int eventId, const std::any& data)>;

    // A handler of an arbitrary callable; `target` and `method` are its identity
    // (any two addresses that the caller keeps stable, usually the subscribing
    // object and a tag of its own).
    EventHandler(const void* target, const void* method, Callback callback)
        : target(target)
        , method(method)
        , callback(std::move(callback))
    {
    }

    // A handler bound to a member function: Of<&MoveController::handleEvent>(this).
    template <auto Method, class T> static EventHandler Of(T* object)
    {
        return EventHandler(
            object, &methodTag<Method>, [object](EventSender sender, int eventId, const std::any& data) {
                (object->*Method)(sender, eventId, data);
            });
    }

    // The same handler, skipped by every raise once the token has expired: a
    // raise already under way never calls into an object destroyed meanwhile.
    EventHandler TrackedBy(std::weak_ptr<const void> token) const
    {
        EventHandler tracked = *this;
        tracked.lifeToken = std::move(token);
        tracked.tracked = true;
        return tracked;
    }
    bool IsGone() const { return tracked && lifeToken.expired(); }

    void operator()(EventSender sender, int eventId, const std::any& data) const
    {
        callback(sender, eventId, data);
    }

    bool operator==(const EventHandler& other) const
    {
        return target == other.target && method == other.method;
    }

    const void* Target() const { return target; }

private:
    // One distinct address per member function, used as its tag.
    template <auto Method> static inline const char methodTag = 0;

    const void* target;
    const void* method;
    Callback callback;
    std::weak_ptr<const void> lifeToken;
    bool tracked = false;
};
