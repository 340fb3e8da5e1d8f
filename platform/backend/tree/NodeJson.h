// Conversion between tree nodes and JSON. Reading JSON validates it: keys, depth
// and size; arrays become maps keyed "0", "1", ...; null and {} are absent.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/backend/tree/Node.h"

namespace backend::tree {

class NodeJson {
public:
    // Throws InvalidInput for a bad key, nesting deeper than 32 levels or more than
    // 10 MB of encoded value.
    static NodePtr FromJson(const nlohmann::json& json);
    // Parses JSON text; throws InvalidInput when it is malformed.
    static NodePtr FromText(std::string_view text);

    static nlohmann::json ToJson(const NodePtr& node);
    // Compact JSON text, children in key order ("null" for absent).
    static std::string ToText(const NodePtr& node);
};

} // namespace backend::tree
