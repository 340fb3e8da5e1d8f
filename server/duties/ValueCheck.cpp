// The checks; they never throw, whatever the value holds.
#include "server/duties/ValueCheck.h"

#include <algorithm>
#include <cctype>

namespace server {

using realtime::NodeKind;
using realtime::NodePtr;

// Both bounds are included. The kind is tested before the value is read, and null fails. A range
// whose min is above its max matches nothing, which the settlement check relies on when a price is
// missing.
bool ValueCheck::IsInteger(const NodePtr& value, std::int64_t min, std::int64_t max)
{
    return value && value->Kind() == NodeKind::Integer && value->AsInteger() >= min
        && value->AsInteger() <= max;
}

// Counts bytes, not characters, so a UTF-8 letter may use up several. An empty text passes.
bool ValueCheck::IsText(const NodePtr& value, std::size_t maxBytes)
{
    return value && value->Kind() == NodeKind::Text && value->AsText().size() <= maxBytes;
}

bool ValueCheck::IsText(const NodePtr& value, std::string_view exactly)
{
    return value && value->Kind() == NodeKind::Text && value->AsText() == exactly;
}

bool ValueCheck::IsBool(const NodePtr& value, bool exactly)
{
    return value && value->Kind() == NodeKind::Bool && value->AsBool() == exactly;
}

// The character is taken as unsigned because std::isdigit is undefined for negative values, which
// bytes above 127 can be as plain char.
bool ValueCheck::IsDigits(std::string_view text, std::size_t maxDigits)
{
    return !text.empty() && text.size() <= maxDigits
        && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The slash is not among the accepted characters, so an id that passes cannot add a level to a
// path.
bool ValueCheck::IsPlainId(std::string_view text, std::size_t maxBytes)
{
    return !text.empty() && text.size() <= maxBytes
        && std::all_of(text.begin(), text.end(),
            [](unsigned char c) { return std::isalnum(c) != 0 || c == '-' || c == '_'; });
}

// Stricter than IsPlainId: "-" and "_" are refused here.
bool ValueCheck::IsUserId(std::string_view text)
{
    constexpr std::size_t MAX_USER_ID = 128;
    return !text.empty() && text.size() <= MAX_USER_ID
        && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Stops with null at the first missing step, so callers can ask for a deep location without
// checking its parents. With no keys it returns the node itself.
NodePtr ValueCheck::At(NodePtr node, std::initializer_list<std::string_view> keys)
{
    for (const auto key : keys) {
        if (!node) {
            return nullptr;
        }
        node = node->Child(key);
    }
    return node;
}

NodePtr ValueCheck::At(const realtime::Tree& data, std::initializer_list<std::string_view> keys)
{
    return At(data.Root(), keys);
}

std::int64_t ValueCheck::IntegerOr(const NodePtr& value, std::int64_t fallback)
{
    return value && value->Kind() == NodeKind::Integer ? value->AsInteger() : fallback;
}

// An absent value, another kind and a stored empty text all give "", so callers cannot tell them
// apart.
std::string ValueCheck::TextOr(const NodePtr& value)
{
    return value && value->Kind() == NodeKind::Text ? value->AsText() : std::string();
}

} // namespace server
