// What a read or a listener hands game code: the value at a location (or a
// query's window) with its key, children in query order, kinds kept.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/Value.h"
#include "platform/realtime/Node.h"
#include "platform/realtime/QuerySpec.h"

namespace backend {

class DataSnapshot {
public:
    DataSnapshot() = default;
    // order, when given, is the query whose order Children() follows.
    DataSnapshot(
        std::string key, realtime::NodePtr node, std::shared_ptr<const realtime::QuerySpec> order = nullptr);

    bool Exists() const { return node != nullptr; }
    const std::string& Key() const { return key; }
    Value GetValue() const { return Value(node); }
    ValueKind Kind() const { return GetValue().Kind(); }

    // Children in query order (key order when not from a query); ties by key.
    std::vector<DataSnapshot> Children() const;
    std::size_t ChildrenCount() const { return node ? node->ChildCount() : 0; }
    bool HasChildren() const { return ChildrenCount() > 0; }
    // A child by relative path ("profile/xp"); absent when there is none or the
    // path is malformed.
    DataSnapshot Child(std::string_view path) const;
    bool HasChild(std::string_view path) const { return Child(path).Exists(); }

    // Compact JSON text of the value ("null" when absent).
    std::string GetRawJsonValue() const;

    const realtime::NodePtr& Node() const { return node; }

private:
    std::string key;
    realtime::NodePtr node;
    std::shared_ptr<const realtime::QuerySpec> order;
};

} // namespace backend
