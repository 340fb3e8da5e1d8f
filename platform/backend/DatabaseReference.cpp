// Navigation and writes of a database location.
#include "platform/backend/DatabaseReference.h"

#include "platform/backend/DatabaseClient.h"
#include "platform/realtime/InvalidInput.h"
#include "platform/realtime/NodeJson.h"
#include "platform/realtime/Tree.h"

namespace backend {

// Builds locations and turns calls on them into client writes or transactions. Navigation leaves
// the reference as it is and returns a new one that carries the client, a path and any error text
// from an earlier bad path. Each write and transaction looks at that text and at its own input
// before the client sees anything, and reports InvalidInput through a failed task instead of an
// exception. Setting, raw JSON and removal all end in Set, which passes the client one change,
// while an update passes a list.
DatabaseReference::DatabaseReference(
    std::shared_ptr<DatabaseClient> client, realtime::Path path, std::string invalid)
    : Query(std::move(client), std::move(path), {}, std::move(invalid))
{
}

DatabaseReference DatabaseReference::Child(std::string_view child) const
{
    try {
        return DatabaseReference(client, path.Child(child), invalid);
    } catch (const realtime::InvalidInput& error) {
        // The path stays at the parent, so the text alone marks the reference as bad; the first
        // error wins over later ones.
        return DatabaseReference(client, path, invalid.empty() ? error.what() : invalid);
    }
}

DatabaseReference DatabaseReference::Parent() const
{
    return DatabaseReference(client, path.Parent(), invalid);
}
DatabaseReference DatabaseReference::Root() const
{
    // Even the root keeps the error, so a bad Child followed by Root still fails.
    return DatabaseReference(client, {}, invalid);
}

VoidTask DatabaseReference::Set(realtime::NodePtr value) const
{
    if (!invalid.empty()) {
        return client->Failed<std::monostate>(
            realtime::DatabaseError::Make(realtime::DatabaseErrorKind::InvalidInput, invalid));
    }
    try {
        realtime::NodeJson::Validate(value);
    } catch (const realtime::InvalidInput& error) {
        return client->Failed<std::monostate>(
            realtime::DatabaseError::Make(realtime::DatabaseErrorKind::InvalidInput, error.what()));
    }
    return client->Write(DatabaseClient::WriteKind::Set, path, { { path, std::move(value) } });
}

VoidTask DatabaseReference::SetValueAsync(const Value& value) const
{
    return Set(value.Node());
}

VoidTask DatabaseReference::SetRawJsonValueAsync(std::string_view json) const
{
    try {
        // Parsing comes first, so on a bad reference malformed JSON reports its own error, not the
        // path's.
        return Set(realtime::NodeJson::FromText(json));
    } catch (const realtime::InvalidInput& error) {
        return client->Failed<std::monostate>(
            realtime::DatabaseError::Make(realtime::DatabaseErrorKind::InvalidInput, error.what()));
    }
}

VoidTask DatabaseReference::RemoveValueAsync() const
{
    return Set(nullptr);
}

VoidTask DatabaseReference::UpdateChildrenAsync(
    std::initializer_list<std::pair<std::string, Value>> children) const
{
    // The explicit vector selects the other overload; passing the list itself would call this one
    // again without end.
    return UpdateChildrenAsync(std::vector<std::pair<std::string, Value>>(children));
}

VoidTask DatabaseReference::UpdateChildrenAsync(
    const std::vector<std::pair<std::string, Value>>& children) const
{
    if (!invalid.empty()) {
        return client->Failed<std::monostate>(
            realtime::DatabaseError::Make(realtime::DatabaseErrorKind::InvalidInput, invalid));
    }
    DatabaseClient::Changes changes;
    try {
        // One bad child fails the whole update, since nothing reaches the client until the loop
        // and the sort are done.
        for (const auto& [child, value] : children) {
            auto childPath = realtime::Path::Parse(child);
            if (childPath.IsRoot()) {
                throw realtime::InvalidInput("an update's child path is empty");
            }
            realtime::NodeJson::Validate(value.Node());
            // Changes need absolute paths: at "users/abc", the child "profile/name" becomes
            // "users/abc/profile/name".
            changes.emplace_back(path.Concat(childPath), value.Node());
        }
        realtime::Tree::SortDisjoint(changes);
    } catch (const realtime::InvalidInput& error) {
        return client->Failed<std::monostate>(
            realtime::DatabaseError::Make(realtime::DatabaseErrorKind::InvalidInput, error.what()));
    }
    return client->Write(DatabaseClient::WriteKind::Update, path, std::move(changes));
}

Task<TransactionResult> DatabaseReference::RunTransaction(TransactionBody body) const
{
    if (!invalid.empty()) {
        return client->Failed<TransactionResult>(
            realtime::DatabaseError::Make(realtime::DatabaseErrorKind::InvalidInput, invalid));
    }
    return client->RunTransaction(path, std::move(body));
}

} // namespace backend
