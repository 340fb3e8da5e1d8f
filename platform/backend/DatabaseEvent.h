// What a listener callback receives: a snapshot, or an error and no snapshot;
// child events also name the key of the child before it in query order.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/backend/DataSnapshot.h"
#include "platform/realtime/DatabaseError.h"

namespace backend {

enum class ListenerKind { ValueChanged, ChildAdded, ChildChanged, ChildRemoved };

struct DatabaseEvent {
    DataSnapshot snapshot;
    std::optional<realtime::DatabaseError> error;
    std::string previousChildKey; // "" for the first child and for value events
};

using DatabaseListener = std::function<void(const DatabaseEvent& event)>;

} // namespace backend
