// One immutable node of a database tree: a bool, a 64-bit integer, a real, a
// text or a map of children. An absent value is a null NodePtr; maps are never empty.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/realtime/KeyOrder.h"

namespace realtime {

class Node;
using NodePtr = std::shared_ptr<const Node>;
// Children are held mutable so that a Tree can change a node nobody else holds in
// place; everyone else only reaches them as const.
using ChildMap = std::map<std::string, std::shared_ptr<Node>, KeyLess>;

enum class NodeKind { Bool, Integer, Real, Text, Map };

class Node {
public:
    explicit Node(bool value)
        : data(value)
    {
    }
    explicit Node(std::int64_t value)
        : data(value)
    {
    }
    explicit Node(double value)
        : data(value)
    {
    }
    explicit Node(std::string value)
        : data(std::move(value))
    {
    }
    explicit Node(ChildMap children)
        : data(std::move(children))
    {
    }

    static NodePtr Bool(bool value);
    static NodePtr Integer(std::int64_t value);
    static NodePtr Real(double value);
    static NodePtr Text(std::string value);
    // Null when children is empty (or holds only absent values, which are dropped).
    static NodePtr Map(ChildMap children);

    NodeKind Kind() const { return static_cast<NodeKind>(data.index()); }
    bool IsMap() const { return Kind() == NodeKind::Map; }
    bool IsNumber() const { return Kind() == NodeKind::Integer || Kind() == NodeKind::Real; }

    bool AsBool() const { return std::get<bool>(data); }
    std::int64_t AsInteger() const { return std::get<std::int64_t>(data); }
    double AsReal() const { return std::get<double>(data); }
    // The number as a real, for an integer or a real.
    long double AsNumber() const;
    const std::string& AsText() const { return std::get<std::string>(data); }
    const ChildMap& Children() const { return std::get<ChildMap>(data); }

    // Null when this is not a map or has no such child.
    NodePtr Child(std::string_view key) const;
    std::size_t ChildCount() const { return IsMap() ? Children().size() : 0; }

    static bool Equal(const NodePtr& a, const NodePtr& b);
    // A stable 64-bit hash of the value and its kinds, as hex text ("0" for absent);
    // client and service compute the same one for transactions.
    static std::string HashText(const NodePtr& node);

private:
    friend class Tree;
    std::variant<bool, std::int64_t, double, std::string, ChildMap> data;
};

} // namespace realtime
