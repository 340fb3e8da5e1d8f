// Node construction, equality and hashing.
#include "platform/realtime/Node.h"

#include <cstring>

namespace realtime {
namespace {

// Creates immutable nodes, compares two trees and hashes a tree to text. Map turns an empty result
// into a null pointer, so absence has one form that Child, Equal and HashText all handle. Equal
// and the hash follow the same distinctions: kind first, then the exact content, with children
// taken in key order.
constexpr std::uint64_t FNV_OFFSET = 14695981039346656037ULL;
constexpr std::uint64_t FNV_PRIME = 1099511628211ULL;

// FNV-1a: each byte is xored in before the multiplication, and swapping the two steps would change
// every hash.
void Mix(std::uint64_t& hash, const void* bytes, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= FNV_PRIME;
    }
}

template <class T> void MixValue(std::uint64_t& hash, const T& value)
{
    // Takes the bytes as they lie in memory, so the width of T and the byte order are part of the
    // result.
    Mix(hash, &value, sizeof(value));
}

void MixNode(std::uint64_t& hash, const Node& node)
{
    // The kind goes in first, which keeps the integer 1 apart from true or the real 1.0.
    // Renumbering NodeKind would change the hashes.
    const auto kind = static_cast<unsigned char>(node.Kind());
    MixValue(hash, kind);
    switch (node.Kind()) {
    case NodeKind::Bool:
        MixValue(hash, static_cast<unsigned char>(node.AsBool()));
        break;
    case NodeKind::Integer:
        MixValue(hash, node.AsInteger());
        break;
    case NodeKind::Real:
        MixValue(hash, node.AsReal());
        break;
    case NodeKind::Text:
        MixValue(hash, node.AsText().size());
        Mix(hash, node.AsText().data(), node.AsText().size());
        break;
    case NodeKind::Map:
        MixValue(hash, node.Children().size());
        for (const auto& [key, child] : node.Children()) {
            // The length before each key marks where it ends, so neighbouring keys and values
            // cannot run together. The map's sorted order makes the hash independent of insertion
            // order.
            MixValue(hash, key.size());
            Mix(hash, key.data(), key.size());
            MixNode(hash, *child);
        }
        break;
    }
}

} // namespace

NodePtr Node::Bool(bool value)
{
    return std::make_shared<const Node>(value);
}
NodePtr Node::Integer(std::int64_t value)
{
    return std::make_shared<const Node>(value);
}
NodePtr Node::Real(double value)
{
    return std::make_shared<const Node>(value);
}
NodePtr Node::Text(std::string value)
{
    return std::make_shared<const Node>(std::move(value));
}

NodePtr Node::Map(ChildMap children)
{
    // Absent children go first, so a map holding only nulls also becomes null.
    std::erase_if(children, [](const auto& entry) { return entry.second == nullptr; });
    if (children.empty()) {
        return nullptr;
    }
    return std::make_shared<const Node>(std::move(children));
}

long double Node::AsNumber() const
{
    // A node that is not a number makes AsReal throw std::bad_variant_access.
    return Kind() == NodeKind::Integer ? static_cast<long double>(AsInteger()) : AsReal();
}

NodePtr Node::Child(std::string_view key) const
{
    if (!IsMap()) {
        return nullptr;
    }
    const auto& children = Children();
    const auto it = children.find(key);
    return it == children.end() ? nullptr : it->second;
}

bool Node::Equal(const NodePtr& a, const NodePtr& b)
{
    // Covers two absent values, and skips the walk through a subtree that both sides share.
    if (a == b) {
        return true;
    }
    if (!a || !b || a->Kind() != b->Kind()) {
        return false;
    }
    switch (a->Kind()) {
    case NodeKind::Bool:
        return a->AsBool() == b->AsBool();
    case NodeKind::Integer:
        return a->AsInteger() == b->AsInteger();
    case NodeKind::Real:
        // Compares bits, as the hash does: 0.0 and -0.0 differ, and a NaN equals one with the same
        // bits.
        return std::memcmp(&std::get<double>(a->data), &std::get<double>(b->data), sizeof(double)) == 0;
    case NodeKind::Text:
        return a->AsText() == b->AsText();
    case NodeKind::Map: {
        const auto& ca = a->Children();
        const auto& cb = b->Children();
        if (ca.size() != cb.size()) {
            return false;
        }
        // Equal sizes and one key order let both iterators move in step, and ib cannot pass its
        // end.
        for (auto ia = ca.begin(), ib = cb.begin(); ia != ca.end(); ++ia, ++ib) {
            if (ia->first != ib->first || !Equal(ia->second, ib->second)) {
                return false;
            }
        }
        return true;
    }
    }
    return false;
}

std::string Node::HashText(const NodePtr& node)
{
    // One character cannot clash with a real hash, which has 16 digits.
    if (!node) {
        return "0";
    }
    std::uint64_t hash = FNV_OFFSET;
    MixNode(hash, *node);
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace realtime
