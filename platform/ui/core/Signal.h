// A list of callbacks fired together (a button's click, a field's edit). Each
// runs behind the callback boundary, so one that throws does not stop the rest.
#pragma once

#include <functional>
#include <map>

#include "platform/engine/Log.h"

namespace ui {

template <class... Args> class Signal {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener listener)
    {
        const int id = nextId++;
        listeners.emplace(id, std::move(listener));
        return id;
    }
    void RemoveListener(int id) { listeners.erase(id); }
    void RemoveAllListeners() { listeners.clear(); }
    std::size_t ListenerCount() const { return listeners.size(); }

    void Invoke(Args... args)
    {
        // A listener may add or remove listeners: call a snapshot.
        const auto snapshot = listeners;
        for (const auto& [id, listener] : snapshot) {
            engine::RunGuarded("Signal listener", [&] { listener(args...); });
        }
    }

private:
    std::map<int, Listener> listeners;
    int nextId = 1;
};

} // namespace ui
