// Building and reading database values.
#include "platform/backend/Value.h"

#include "platform/backend/tree/NodeJson.h"

namespace backend {

Value Value::Map(std::initializer_list<std::pair<const std::string, Value>> children)
{
    tree::ChildMap map;
    for (const auto& [key, value] : children) {
        map[key] = std::const_pointer_cast<tree::Node>(value.node);
    }
    return Value(tree::Node::Map(std::move(map)));
}

Value Value::Map(const std::map<std::string, Value>& children)
{
    tree::ChildMap map;
    for (const auto& [key, value] : children) {
        map[key] = std::const_pointer_cast<tree::Node>(value.node);
    }
    return Value(tree::Node::Map(std::move(map)));
}

Value Value::FromJson(const nlohmann::json& json)
{
    return Value(tree::NodeJson::FromJson(json));
}

ValueKind Value::Kind() const
{
    if (!node) {
        return ValueKind::Null;
    }
    switch (node->Kind()) {
    case tree::NodeKind::Bool:
        return ValueKind::Bool;
    case tree::NodeKind::Integer:
        return ValueKind::Integer;
    case tree::NodeKind::Real:
        return ValueKind::Real;
    case tree::NodeKind::Text:
        return ValueKind::Text;
    case tree::NodeKind::Map:
        return ValueKind::Map;
    }
    return ValueKind::Null;
}

std::vector<std::pair<std::string, Value>> Value::AsMap() const
{
    std::vector<std::pair<std::string, Value>> map;
    if (node && node->IsMap()) {
        for (const auto& [key, child] : node->Children()) {
            map.emplace_back(key, Value(tree::NodePtr(child)));
        }
    }
    return map;
}

std::string Value::ToText() const
{
    if (node && node->Kind() == tree::NodeKind::Text) {
        return node->AsText();
    }
    return tree::NodeJson::ToText(node);
}

nlohmann::json Value::ToJson() const
{
    return tree::NodeJson::ToJson(node);
}

} // namespace backend
