// Building queries and starting their reads and listeners.
#include "platform/backend/Query.h"

#include "platform/backend/DatabaseClient.h"
#include "platform/backend/DatabaseReference.h"
#include "platform/realtime/InvalidInput.h"

namespace backend {

Query::Query(std::shared_ptr<DatabaseClient> client, realtime::Path path, realtime::QuerySpec spec,
    std::string invalid)
    : client(std::move(client))
    , path(std::move(path))
    , spec(std::move(spec))
    , invalid(std::move(invalid))
{
}

// Returns a marked copy that keeps the first reason: after two mistakes in a chain, the error
// names the earlier one.
Query Query::WithInvalid(std::string reason) const
{
    Query query = *this;
    if (query.invalid.empty()) {
        query.invalid = std::move(reason);
    }
    return query;
}

Query Query::WithOrder(realtime::OrderBy order, realtime::Path child) const
{
    // The flag refuses a second order even when it repeats the first, because the spec alone
    // cannot tell a chosen order from the default.
    if (ordered) {
        return WithInvalid("a query can have only one order");
    }
    Query query = *this;
    query.ordered = true;
    query.spec.orderBy = order;
    query.spec.child = std::move(child);
    return query;
}

Query Query::OrderByChild(std::string_view child) const
{
    // Parse throws for a malformed path; catching it here turns the mistake into a query that
    // reports it when read, so a chain of calls is not cut short.
    try {
        auto parsed = realtime::Path::Parse(child);
        if (parsed.IsRoot()) {
            return WithInvalid("order by child needs a child path");
        }
        return WithOrder(realtime::OrderBy::Child, std::move(parsed));
    } catch (const realtime::InvalidInput& error) {
        return WithInvalid(error.what());
    }
}

Query Query::OrderByKey() const
{
    return WithOrder(realtime::OrderBy::Key, {});
}
Query Query::OrderByValue() const
{
    return WithOrder(realtime::OrderBy::Value, {});
}

// The member pointer picks which bound to fill, so startAt and endAt share the same checks; name
// only goes into the error text. A map is refused, but a null value passes.
Query Query::WithBound(std::optional<realtime::QueryBound> realtime::QuerySpec::*bound, const char* name,
    const Value& value, std::optional<std::string> key) const
{
    if (spec.*bound) {
        return WithInvalid(std::string(name) + " is already set");
    }
    if (value.Kind() == ValueKind::Map) {
        return WithInvalid(std::string(name) + " needs a plain value");
    }
    Query query = *this;
    query.spec.*bound = realtime::QueryBound{ value.Node(), std::move(key) };
    return query;
}

Query Query::StartAt(const Value& value, std::optional<std::string> key) const
{
    return WithBound(&realtime::QuerySpec::startAt, "startAt", value, std::move(key));
}

Query Query::EndAt(const Value& value, std::optional<std::string> key) const
{
    return WithBound(&realtime::QuerySpec::endAt, "endAt", value, std::move(key));
}

Query Query::EqualTo(const Value& value, std::optional<std::string> key) const
{
    // Checked here so that the reason names equalTo; otherwise WithBound would complain about a
    // startAt or endAt.
    if (spec.startAt || spec.endAt) {
        return WithInvalid("equalTo cannot follow startAt or endAt");
    }
    // The same value and key close the range from both ends: EqualTo(5) sets startAt 5 and endAt
    // 5. A map already fails in StartAt, and that reason survives EndAt.
    return StartAt(value, key).EndAt(value, key);
}

Query Query::WithLimit(std::optional<std::size_t> realtime::QuerySpec::*limit, std::size_t count) const
{
    // Both limits are checked whichever one is being set, so LimitToFirst(3).LimitToLast(2) is
    // invalid.
    if (spec.limitToFirst || spec.limitToLast) {
        return WithInvalid("a query can have only one limit");
    }
    if (count == 0) {
        return WithInvalid("a limit must be positive");
    }
    Query query = *this;
    query.spec.*limit = count;
    return query;
}

Query Query::LimitToFirst(std::size_t count) const
{
    return WithLimit(&realtime::QuerySpec::limitToFirst, count);
}
Query Query::LimitToLast(std::size_t count) const
{
    return WithLimit(&realtime::QuerySpec::limitToLast, count);
}

Task<DataSnapshot> Query::GetValueAsync() const
{
    if (!invalid.empty()) {
        return client->Failed<DataSnapshot>(
            realtime::DatabaseError::Make(realtime::DatabaseErrorKind::InvalidInput, invalid));
    }
    return client->Get(path, spec);
}

ListenerHandle Query::Listen(ListenerKind kind, DatabaseListener listener) const
{
    if (!invalid.empty()) {
        // Posted instead of called directly, so the listener never runs inside Listen. The lambda
        // owns the listener and a copy of the reason, as this query may be gone by then.
        client->Queue().Post([listener = std::move(listener), error = invalid] {
            engine::RunGuarded("database listener", [&] {
                listener(DatabaseEvent{ DataSnapshot(),
                    realtime::DatabaseError::Make(realtime::DatabaseErrorKind::InvalidInput, error), "" });
            });
        });
        // With no client in the handle, IsAttached is false and Remove does not cancel the posted
        // error call.
        return ListenerHandle();
    }
    return ListenerHandle(client, client->AddListener(path, spec, kind, std::move(listener)));
}

ListenerHandle Query::OnValueChanged(DatabaseListener listener) const
{
    return Listen(ListenerKind::ValueChanged, std::move(listener));
}
ListenerHandle Query::OnChildAdded(DatabaseListener listener) const
{
    return Listen(ListenerKind::ChildAdded, std::move(listener));
}
ListenerHandle Query::OnChildChanged(DatabaseListener listener) const
{
    return Listen(ListenerKind::ChildChanged, std::move(listener));
}
ListenerHandle Query::OnChildRemoved(DatabaseListener listener) const
{
    return Listen(ListenerKind::ChildRemoved, std::move(listener));
}

DatabaseReference Query::GetReference() const
{
    // Only the path and any error carry over; order, bounds and limit are left behind.
    return DatabaseReference(client, path, invalid);
}

} // namespace backend
