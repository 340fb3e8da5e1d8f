// Reading snapshots.
#include "platform/backend/DataSnapshot.h"

#include "platform/realtime/InvalidInput.h"
#include "platform/realtime/NodeJson.h"
#include "platform/realtime/Path.h"
#include "platform/realtime/Tree.h"

namespace backend {

// Gives game code a read-only look into a shared node tree, where a null node stands for an absent
// value. Children made here carry no query order of their own, so their own children come in key
// order.
DataSnapshot::DataSnapshot(
    std::string key, realtime::NodePtr node, std::shared_ptr<const realtime::QuerySpec> order)
    : key(std::move(key))
    , node(std::move(node))
    , order(std::move(order))
{
}

std::vector<DataSnapshot> DataSnapshot::Children() const
{
    std::vector<DataSnapshot> children;
    if (!node || !node->IsMap()) {
        return children;
    }
    if (order && order->orderBy != realtime::OrderBy::Key) {
        // The node already holds the query's window, so range and limits are dropped and the copy
        // serves for sorting alone.
        realtime::QuerySpec all = *order;
        all.startAt.reset();
        all.endAt.reset();
        all.limitToFirst.reset();
        all.limitToLast.reset();
        for (auto& [childKey, child] : all.Select(node)) {
            children.emplace_back(std::move(childKey), std::move(child));
        }
        return children;
    }
    children.reserve(node->ChildCount());
    for (const auto& [childKey, child] : node->Children()) {
        children.emplace_back(childKey, child);
    }
    return children;
}

DataSnapshot DataSnapshot::Child(std::string_view path) const
{
    try {
        const auto parsed = realtime::Path::Parse(path);
        // The root path keeps this snapshot's key, while "profile/xp" gives the key "xp".
        return DataSnapshot(parsed.IsRoot() ? key : parsed.Key(), realtime::Tree::GetIn(node, parsed));
    } catch (const realtime::InvalidInput&) {
        // A malformed path gives an absent snapshot keyed by the raw text.
        return DataSnapshot(std::string(path), nullptr);
    }
}

std::string DataSnapshot::GetRawJsonValue() const
{
    return realtime::NodeJson::ToText(node);
}

} // namespace backend
