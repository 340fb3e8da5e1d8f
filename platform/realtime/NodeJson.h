// Conversion between tree nodes and JSON. Reading JSON validates it: keys, depth
// and size; arrays become maps keyed "0", "1", ...; null and {} are absent.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/realtime/Node.h"

namespace realtime {

class NodeJson {
public:
    // Throws InvalidInput for a bad key, nesting deeper than 32 levels or more than
    // 10 MB of encoded value.
    // bytes, when given, grows by the encoded size read.
    static NodePtr FromJson(const nlohmann::json& json, std::size_t* bytes = nullptr);
    // Parses JSON text; throws InvalidInput when it is malformed.
    static NodePtr FromText(std::string_view text);

    // Throws InvalidInput when node holds what FromJson refuses (values built in code).
    static void Validate(const NodePtr& node);

    static nlohmann::json ToJson(const NodePtr& node);
    // Compact JSON text, children in key order ("null" for absent).
    static std::string ToText(const NodePtr& node);
};

} // namespace realtime
