// Building and reading database values.
#include "platform/backend/Value.h"

#include "platform/realtime/NodeJson.h"

namespace backend {

Value Value::Map(std::initializer_list<std::pair<const std::string, Value>> children)
{
    realtime::ChildMap map;
    // The new map shares the children's nodes instead of copying them; the cast is needed because
    // ChildMap holds non-const pointers. When a key is listed twice, the later value wins.
    for (const auto& [key, value] : children) {
        map[key] = std::const_pointer_cast<realtime::Node>(value.node);
    }
    return Value(realtime::Node::Map(std::move(map)));
}

Value Value::Map(const std::map<std::string, Value>& children)
{
    realtime::ChildMap map;
    for (const auto& [key, value] : children) {
        map[key] = std::const_pointer_cast<realtime::Node>(value.node);
    }
    return Value(realtime::Node::Map(std::move(map)));
}

Value Value::FromJson(const nlohmann::json& json)
{
    return Value(realtime::NodeJson::FromJson(json));
}

ValueKind Value::Kind() const
{
    // An absent value has no node at all, so this test must come before the node is read.
    if (!node) {
        return ValueKind::Null;
    }
    switch (node->Kind()) {
    case realtime::NodeKind::Bool:
        return ValueKind::Bool;
    case realtime::NodeKind::Integer:
        return ValueKind::Integer;
    case realtime::NodeKind::Real:
        return ValueKind::Real;
    case realtime::NodeKind::Text:
        return ValueKind::Text;
    case realtime::NodeKind::Map:
        return ValueKind::Map;
    }
    return ValueKind::Null;
}

std::vector<std::pair<std::string, Value>> Value::AsMap() const
{
    std::vector<std::pair<std::string, Value>> map;
    if (node && node->IsMap()) {
        for (const auto& [key, child] : node->Children()) {
            // Each child is wrapped around its existing node, so listing a large map copies the
            // keys but not the subtrees.
            map.emplace_back(key, Value(realtime::NodePtr(child)));
        }
    }
    return map;
}

std::string Value::ToText() const
{
    // Text skips the JSON writer, which would quote it. So the text "5" and the integer 5 both
    // read 5 here; use Kind to tell them apart.
    if (node && node->Kind() == realtime::NodeKind::Text) {
        return node->AsText();
    }
    return realtime::NodeJson::ToText(node);
}

nlohmann::json Value::ToJson() const
{
    return realtime::NodeJson::ToJson(node);
}

} // namespace backend
