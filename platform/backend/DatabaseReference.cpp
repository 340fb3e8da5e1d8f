// Navigation and writes of a database location.
#include "platform/backend/DatabaseReference.h"

#include "platform/backend/DatabaseClient.h"
#include "platform/backend/tree/InvalidInput.h"
#include "platform/backend/tree/NodeJson.h"
#include "platform/backend/tree/Tree.h"

namespace backend {

DatabaseReference::DatabaseReference(
    std::shared_ptr<DatabaseClient> client, tree::Path path, std::string invalid)
    : Query(std::move(client), std::move(path), {}, std::move(invalid))
{
}

DatabaseReference DatabaseReference::Child(std::string_view child) const
{
    try {
        return DatabaseReference(client, path.Child(child), invalid);
    } catch (const tree::InvalidInput& error) {
        return DatabaseReference(client, path, invalid.empty() ? error.what() : invalid);
    }
}

DatabaseReference DatabaseReference::Parent() const
{
    return DatabaseReference(client, path.Parent(), invalid);
}
DatabaseReference DatabaseReference::Root() const
{
    return DatabaseReference(client, {}, invalid);
}

VoidTask DatabaseReference::Set(tree::NodePtr value) const
{
    if (!invalid.empty()) {
        return client->Failed<std::monostate>(DatabaseError::Make(DatabaseErrorKind::InvalidInput, invalid));
    }
    try {
        tree::NodeJson::Validate(value);
    } catch (const tree::InvalidInput& error) {
        return client->Failed<std::monostate>(
            DatabaseError::Make(DatabaseErrorKind::InvalidInput, error.what()));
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
        return Set(tree::NodeJson::FromText(json));
    } catch (const tree::InvalidInput& error) {
        return client->Failed<std::monostate>(
            DatabaseError::Make(DatabaseErrorKind::InvalidInput, error.what()));
    }
}

VoidTask DatabaseReference::RemoveValueAsync() const
{
    return Set(nullptr);
}

VoidTask DatabaseReference::UpdateChildrenAsync(
    std::initializer_list<std::pair<std::string, Value>> children) const
{
    return UpdateChildrenAsync(std::vector<std::pair<std::string, Value>>(children));
}

VoidTask DatabaseReference::UpdateChildrenAsync(
    const std::vector<std::pair<std::string, Value>>& children) const
{
    if (!invalid.empty()) {
        return client->Failed<std::monostate>(DatabaseError::Make(DatabaseErrorKind::InvalidInput, invalid));
    }
    DatabaseClient::Changes changes;
    try {
        for (const auto& [child, value] : children) {
            auto childPath = tree::Path::Parse(child);
            if (childPath.IsRoot()) {
                throw tree::InvalidInput("an update's child path is empty");
            }
            tree::NodeJson::Validate(value.Node());
            changes.emplace_back(path.Concat(childPath), value.Node());
        }
        tree::Tree::SortDisjoint(changes);
    } catch (const tree::InvalidInput& error) {
        return client->Failed<std::monostate>(
            DatabaseError::Make(DatabaseErrorKind::InvalidInput, error.what()));
    }
    return client->Write(DatabaseClient::WriteKind::Update, path, std::move(changes));
}

Task<TransactionResult> DatabaseReference::RunTransaction(TransactionBody body) const
{
    if (!invalid.empty()) {
        return client->Failed<TransactionResult>(
            DatabaseError::Make(DatabaseErrorKind::InvalidInput, invalid));
    }
    return client->RunTransaction(path, std::move(body));
}

} // namespace backend
