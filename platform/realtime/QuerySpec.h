// What a query selects from a node's children: an order (key, value or a
// child path), bounds on it and a limit. Shared by the client and the service.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/realtime/Node.h"
#include "platform/realtime/Path.h"

namespace realtime {

enum class OrderBy { Key, Value, Child };

struct QueryBound {
    NodePtr value; // a text for key order
    std::optional<std::string> key;
};

class QuerySpec {
public:
    OrderBy orderBy = OrderBy::Key;
    Path child; // for OrderBy::Child
    std::optional<QueryBound> startAt;
    std::optional<QueryBound> endAt;
    std::optional<std::size_t> limitToFirst;
    std::optional<std::size_t> limitToLast;

    // Bounds or a limit: the query selects a window, not every child.
    bool IsFiltered() const;

    // The protocol form; FromJson throws InvalidInput on a malformed spec.
    nlohmann::json ToJson() const;
    static QuerySpec FromJson(const nlohmann::json& json);
    // Equal for specs that select the same children in the same order.
    std::string Id() const;

    // -1, 0 or 1 as (ka, a) sorts before, with or after (kb, b); ties go by key.
    int Compare(std::string_view ka, const NodePtr& a, std::string_view kb, const NodePtr& b) const;
    // The node's children in query order, bounded and limited.
    std::vector<std::pair<std::string, NodePtr>> Select(const NodePtr& node) const;
    // The selected children as a map (null when none).
    NodePtr Window(const NodePtr& node) const;

    // Order of values of any kinds: absent, false, true, numbers, texts, maps.
    static int CompareValues(const NodePtr& a, const NodePtr& b);

    // Whether a child with this key and sort value lies at or after the start
    // bound, and at or before the end bound (an index walks its order with them).
    bool AfterStart(std::string_view key, const NodePtr& sortValue) const;
    bool BeforeEnd(std::string_view key, const NodePtr& sortValue) const;

private:
    NodePtr SortValue(std::string_view key, const NodePtr& child) const;
    int CompareToBound(std::string_view key, const NodePtr& sortValue, const QueryBound& bound) const;
};

} // namespace realtime
