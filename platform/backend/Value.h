// A database value as game code writes it: absent, bool, 64-bit integer, real,
// text or a map of values. Immutable and cheap to copy.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/realtime/Node.h"

namespace backend {

enum class ValueKind { Null, Bool, Integer, Real, Text, Map };

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool value)
        : node(realtime::Node::Bool(value))
    {
    }
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T value)
        : node(realtime::Node::Integer(static_cast<std::int64_t>(value)))
    {
    }
    template <std::floating_point T>
    Value(T value)
        : node(realtime::Node::Real(static_cast<double>(value)))
    {
    }
    Value(const char* text)
        : node(realtime::Node::Text(text))
    {
    }
    Value(std::string text)
        : node(realtime::Node::Text(std::move(text)))
    {
    }
    Value(std::string_view text)
        : node(realtime::Node::Text(std::string(text)))
    {
    }
    explicit Value(realtime::NodePtr node)
        : node(std::move(node))
    {
    }

    // A map; absent values are dropped and an empty map is absent. Keys must be
    // valid keys (checked when the value is written).
    static Value Map(std::initializer_list<std::pair<const std::string, Value>> children);
    static Value Map(const std::map<std::string, Value>& children);
    // Throws realtime::InvalidInput for JSON the database does not accept.
    static Value FromJson(const nlohmann::json& json);

    ValueKind Kind() const;
    bool IsNull() const { return node == nullptr; }
    // Each throws std::bad_variant_access when the kind differs.
    bool AsBool() const { return node->AsBool(); }
    std::int64_t AsInteger() const { return node->AsInteger(); }
    double AsReal() const { return node->AsReal(); }
    const std::string& AsText() const { return node->AsText(); }
    // The children of a map, in key order (empty for any other kind).
    std::vector<std::pair<std::string, Value>> AsMap() const;

    // JSON text ("null" when absent); a text value as itself, unquoted.
    std::string ToText() const;
    nlohmann::json ToJson() const;

    const realtime::NodePtr& Node() const { return node; }
    bool operator==(const Value& other) const { return realtime::Node::Equal(node, other.node); }

private:
    realtime::NodePtr node;
};

} // namespace backend
