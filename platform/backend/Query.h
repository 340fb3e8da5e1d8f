// A read of a location's children in an order, with bounds and a limit, or
// a plain location (DatabaseReference): gets and listeners.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend/DataSnapshot.h"
#include "platform/backend/DatabaseEvent.h"
#include "platform/backend/ListenerHandle.h"
#include "platform/backend/Task.h"
#include "platform/backend/Value.h"
#include "platform/realtime/Path.h"
#include "platform/realtime/QuerySpec.h"

namespace backend {

class DatabaseClient;
class DatabaseReference;

class Query {
public:
    Query() = default;
    Query(std::shared_ptr<DatabaseClient> client, realtime::Path path, realtime::QuerySpec spec = {},
        std::string invalid = "");

    // A query built wrongly (two orders, a bad child path, ...) stays usable:
    // its reads fail and its listeners get one error call, both with InvalidInput.
    Query OrderByChild(std::string_view path) const;
    Query OrderByKey() const;
    Query OrderByValue() const;
    // Bounds keep the value's kind: the number 2 is not the text "2". key, when
    // given, bounds children with an equal value by key.
    Query StartAt(const Value& value, std::optional<std::string> key = std::nullopt) const;
    Query EndAt(const Value& value, std::optional<std::string> key = std::nullopt) const;
    Query EqualTo(const Value& value, std::optional<std::string> key = std::nullopt) const;
    Query LimitToFirst(std::size_t count) const;
    Query LimitToLast(std::size_t count) const;

    Task<DataSnapshot> GetValueAsync() const;

    // Each listener is called on the main thread: first with the current data,
    // then after every change. Child-added starts with each existing child.
    ListenerHandle OnValueChanged(DatabaseListener listener) const;
    ListenerHandle OnChildAdded(DatabaseListener listener) const;
    ListenerHandle OnChildChanged(DatabaseListener listener) const;
    ListenerHandle OnChildRemoved(DatabaseListener listener) const;

    DatabaseReference GetReference() const;
    const realtime::Path& Path() const { return path; }
    const realtime::QuerySpec& Spec() const { return spec; }
    bool IsValid() const { return invalid.empty(); }

protected:
    Query WithInvalid(std::string reason) const;
    Query WithBound(std::optional<realtime::QueryBound> realtime::QuerySpec::*bound, const char* name,
        const Value& value, std::optional<std::string> key) const;
    Query WithOrder(realtime::OrderBy order, realtime::Path child) const;
    Query WithLimit(std::optional<std::size_t> realtime::QuerySpec::*limit, std::size_t count) const;
    ListenerHandle Listen(ListenerKind kind, DatabaseListener listener) const;

    std::shared_ptr<DatabaseClient> client;
    realtime::Path path;
    realtime::QuerySpec spec;
    bool ordered = false; // an order was chosen
    std::string invalid; // why the query or reference is unusable ("" when usable)
};

} // namespace backend
