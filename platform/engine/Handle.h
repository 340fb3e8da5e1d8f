// Weak handle to a scene object or component: reads as gone once its target is
// destroyed, so game code never keeps a dangling pointer across frames.
#pragma once

#include <cassert>
#include <concepts>
#include <cstddef>
#include <memory>

#include "platform/engine/Lifetime.h"

namespace engine {

template <class T> class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) { }
    Handle(T* target)
        : target(target)
    {
        if (target != nullptr) {
            token = target->LifeToken();
        }
    }
    Handle(T& target)
        : Handle(&target)
    {
    }

    template <class U>
    requires std::convertible_to<U*, T*> Handle(const Handle<U>& other)
        : target(other.Get())
        , token(other.Token())
    {
    }

    // The target, or nullptr once it is destroyed.
    T* Get() const { return token.expired() ? nullptr : target; }
    bool IsAlive() const { return !token.expired(); }
    explicit operator bool() const { return IsAlive(); }

    T* operator->() const
    {
        T* const live = Get();
        assert(live != nullptr && "handle used after its target was destroyed");
        return live;
    }
    T& operator*() const { return *operator->(); }

    void Reset()
    {
        target = nullptr;
        token.reset();
    }

    // Two handles are equal when they point at the same target (a gone target
    // compares by its old address until reset).
    bool operator==(const Handle& other) const { return target == other.target; }

    const std::weak_ptr<const void>& Token() const { return token; }

private:
    T* target = nullptr;
    std::weak_ptr<const void> token;
};

} // namespace engine
