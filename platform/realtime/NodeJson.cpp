// Node and JSON conversion with validation.
#include "platform/realtime/NodeJson.h"

#include <cmath>
#include <limits>

#include "platform/realtime/DatabaseProtocol.h"
#include "platform/realtime/InvalidInput.h"
#include "platform/realtime/Path.h"

namespace realtime {
namespace {

// Converts between JSON and tree nodes, measuring and checking values on the way in. A Reader
// carries one running byte count through a recursive walk: Read handles plain values and hands
// objects and arrays to ReadMap, which calls Read back for each child one level deeper. Check
// walks an existing node in the same manner without building anything. FromText parses and then
// goes through FromJson, so text and parsed JSON meet the same rules; the way back, ToJson and
// ToText, checks no limits.
struct Reader {
    std::size_t bytes = 0;

    // Throws as soon as the running total passes the limit, so a walk stops midway instead of
    // building the whole value first. A total of exactly MAX_WRITE_BYTES still passes.
    void Count(std::size_t size)
    {
        bytes += size;
        if (bytes > DatabaseProtocol::MAX_WRITE_BYTES) {
            throw InvalidInput("value larger than 10 MB");
        }
    }

    NodePtr Read(const nlohmann::json& json, int depth)
    {
        using Type = nlohmann::json::value_t;
        switch (json.type()) {
        case Type::null:
            Count(4);
            return nullptr;
        case Type::boolean:
            Count(5);
            return Node::Bool(json.get<bool>());
        case Type::number_integer:
            Count(8);
            return Node::Integer(json.get<std::int64_t>());
        case Type::number_unsigned: {
            Count(8);
            const auto value = json.get<std::uint64_t>();
            // The parser gives non-negative integers the unsigned type, so ordinary counts come
            // this way too. Nodes hold signed 64-bit integers, so anything above
            // 9223372036854775807 becomes a real and may lose low digits: 9223372036854775809 is
            // kept as 9223372036854775808.
            if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return Node::Real(static_cast<double>(value));
            }
            return Node::Integer(static_cast<std::int64_t>(value));
        }
        case Type::number_float: {
            Count(8);
            const double value = json.get<double>();
            if (!std::isfinite(value)) {
                throw InvalidInput("number is not finite");
            }
            return Node::Real(value);
        }
        case Type::string: {
            const auto& text = json.get_ref<const std::string&>();
            // The two extra bytes stand for the quotes. Escapes are not counted, so a newline
            // weighs one byte though its JSON text takes two.
            Count(text.size() + 2);
            return Node::Text(text);
        }
        case Type::object:
        case Type::array:
            return ReadMap(json, depth);
        case Type::binary:
        case Type::discarded:
            break;
        }
        throw InvalidInput("unsupported JSON value");
    }

    NodePtr ReadMap(const nlohmann::json& json, int depth)
    {
        // The outermost map has depth 0. Only maps are tested, so a plain value inside the deepest
        // allowed map is still accepted.
        if (depth >= DatabaseProtocol::MAX_DEPTH) {
            throw InvalidInput("value nested deeper than 32 levels");
        }
        ChildMap children;
        if (json.is_array()) {
            std::size_t index = 0;
            for (const auto& item : json) {
                // The index advances for null items as well, so later items keep their position:
                // [7, null, 9] becomes children "0" and "2".
                const std::string key = std::to_string(index++);
                Count(key.size() + 3);
                auto child = Read(item, depth + 1);
                if (child) {
                    children.emplace(key, std::const_pointer_cast<Node>(child));
                }
            }
        } else {
            for (const auto& [key, item] : json.items()) {
                // Children are reached by path segments, so a key holding "/" could never be
                // addressed. The array branch needs no such check, as a decimal index is a valid
                // key.
                Path::ValidateKey(key);
                Count(key.size() + 3);
                auto child = Read(item, depth + 1);
                // A null child is left out of the map, but its key and its four bytes have been
                // counted by now.
                if (child) {
                    children.emplace(key, std::const_pointer_cast<Node>(child));
                }
            }
        }
        return Node::Map(std::move(children));
    }

    // The same limits for a node built in code.
    void Check(const Node& node, int depth)
    {
        if (!node.IsMap()) {
            if (node.Kind() == NodeKind::Real && !std::isfinite(node.AsReal())) {
                throw InvalidInput("number is not finite");
            }
            Count(node.Kind() == NodeKind::Text ? node.AsText().size() + 2 : 8);
            return;
        }
        if (depth >= DatabaseProtocol::MAX_DEPTH) {
            throw InvalidInput("value nested deeper than 32 levels");
        }
        for (const auto& [key, child] : node.Children()) {
            Path::ValidateKey(key);
            Count(key.size() + 3);
            // The child is dereferenced without a test, so a map node must not hold null children.
            Check(*child, depth + 1);
        }
    }
};

} // namespace

void NodeJson::Validate(const NodePtr& node)
{
    if (node) {
        Reader reader;
        reader.Check(*node, 0);
    }
}

NodePtr NodeJson::FromJson(const nlohmann::json& json, std::size_t* bytes)
{
    Reader reader;
    if (bytes) {
        // Starting from the caller's count lets several values share one limit: with 6 MB already
        // counted, a further 5 MB value throws. When Read throws, the caller's count keeps its old
        // value, as it is written back only afterwards.
        reader.bytes = *bytes;
    }
    NodePtr node = reader.Read(json, 0);
    if (bytes) {
        *bytes = reader.bytes;
    }
    return node;
}

NodePtr NodeJson::FromText(std::string_view text)
{
    // Tested on the raw length, whitespace included, so that oversized text is refused before any
    // parsing work.
    if (text.size() > DatabaseProtocol::MAX_WRITE_BYTES) {
        throw InvalidInput("value larger than 10 MB");
    }
    // With exceptions turned off, the parser reports bad text as a discarded value, so callers see
    // InvalidInput and not a library exception.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        throw InvalidInput("malformed JSON");
    }
    return FromJson(json);
}

nlohmann::json NodeJson::ToJson(const NodePtr& node)
{
    if (!node) {
        return nullptr;
    }
    switch (node->Kind()) {
    case NodeKind::Bool:
        return node->AsBool();
    case NodeKind::Integer:
        return node->AsInteger();
    case NodeKind::Real:
        return node->AsReal();
    case NodeKind::Text:
        return node->AsText();
    case NodeKind::Map: {
        // Made as an object from the start, since a default json is null and a map without
        // children would come out as null.
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, child] : node->Children()) {
            object[key] = ToJson(child);
        }
        return object;
    }
    }
    return nullptr;
}

std::string NodeJson::ToText(const NodePtr& node)
{
    if (!node) {
        return "null";
    }
    if (!node->IsMap()) {
        return ToJson(node).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    // Maps are joined by hand because a nlohmann object sorts its keys as plain strings, "10"
    // before "2", and would lose the order in which the node keeps its children.
    std::string text = "{";
    bool first = true;
    for (const auto& [key, child] : node->Children()) {
        if (!first) {
            text += ',';
        }
        first = false;
        // The replace handler writes U+FFFD for invalid UTF-8, where a plain dump would throw.
        text += nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += ':';
        text += ToText(child);
    }
    text += '}';
    return text;
}

} // namespace realtime
