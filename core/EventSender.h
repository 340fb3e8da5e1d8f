// Who raised an event: any object, remembered with its exact type so that a
// handler can read it back without an unchecked cast. Empty for no sender.
#pragma once

#include <cstddef>
#include <typeinfo>

class EventSender {
public:
    EventSender() = default;
    EventSender(std::nullptr_t) { }
    template <class T>
    EventSender(T* object)
        : object(const_cast<void*>(static_cast<const void*>(object)))
        , type(&typeid(T))
    {
    }

    // The sender as a T when it was raised as exactly a T (not a base or a
    // derived type), else null.
    template <class T> T* As() const
    {
        return object != nullptr && *type == typeid(T) ? static_cast<T*>(object) : nullptr;
    }

    // Identity test, for handlers that only compare the sender with an object they hold.
    bool Is(const void* other) const { return object != nullptr && object == other; }
    bool IsEmpty() const { return object == nullptr; }

private:
    void* object = nullptr;
    const std::type_info* type = nullptr;
};
