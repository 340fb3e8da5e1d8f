// A location in one database instance: navigation, writes (set, raw JSON set,
// update, remove), transactions, and everything a Query reads.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend/MutableData.h"
#include "platform/backend/Query.h"

namespace backend {

class DatabaseReference : public Query {
public:
    DatabaseReference() = default;
    DatabaseReference(std::shared_ptr<DatabaseClient> client, realtime::Path path, std::string invalid = "");

    // path may hold several keys ("users/abc/profile"). A bad path gives a
    // reference whose every operation fails with InvalidInput.
    DatabaseReference Child(std::string_view path) const;
    DatabaseReference Parent() const;
    DatabaseReference Root() const;
    std::string Key() const { return path.Key(); }
    std::string ToString() const { return path.ToString(); }

    // Writes apply to this device's listeners at once and complete when the
    // service has stored them; writes of one client are applied in issue order.
    VoidTask SetValueAsync(const Value& value) const;
    VoidTask SetRawJsonValueAsync(std::string_view json) const;
    // A merge of children (keys may be nested paths); an absent value removes.
    VoidTask UpdateChildrenAsync(const std::vector<std::pair<std::string, Value>>& children) const;
    VoidTask UpdateChildrenAsync(std::initializer_list<std::pair<std::string, Value>> children) const;
    VoidTask RemoveValueAsync() const;

    // body runs on the client's worker thread against the stored value, maybe
    // several times; it completes on the main thread, committed or aborted, or
    // with an error (also on time-out).
    Task<TransactionResult> RunTransaction(TransactionBody body) const;

private:
    VoidTask Set(realtime::NodePtr value) const;
};

} // namespace backend
