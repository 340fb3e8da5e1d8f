// Small checks of stored values by kind and range, and a walk to a location by
// its keys, for the access rules and the duties that read client records.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "platform/realtime/Node.h"
#include "platform/realtime/Tree.h"

namespace server {

class ValueCheck {
public:
    static constexpr std::int64_t INT32_MAX_VALUE = std::numeric_limits<std::int32_t>::max();
    static constexpr std::int64_t INT64_MAX_VALUE = std::numeric_limits<std::int64_t>::max();

    // A value stored as a whole number in [min, max].
    static bool IsInteger(const realtime::NodePtr& value, std::int64_t min, std::int64_t max);
    static bool IsInteger(const realtime::NodePtr& value, std::int64_t exactly)
    {
        return IsInteger(value, exactly, exactly);
    }
    // A text of at most maxBytes bytes.
    static bool IsText(const realtime::NodePtr& value, std::size_t maxBytes);
    static bool IsText(const realtime::NodePtr& value, std::string_view exactly);
    static bool IsBool(const realtime::NodePtr& value, bool exactly);
    // A non-empty text of digits only, at most maxDigits long.
    static bool IsDigits(std::string_view text, std::size_t maxDigits);
    // Letters, digits, "-" and "_", 1 to maxBytes long: dice, board and emoji ids.
    static bool IsPlainId(std::string_view text, std::size_t maxBytes = 32);
    // Letters and digits only: the sign-in service's user ids.
    static bool IsUserId(std::string_view text);

    // The value at the location below the tree's root named by keys.
    static realtime::NodePtr At(const realtime::Tree& data, std::initializer_list<std::string_view> keys);
    static realtime::NodePtr At(realtime::NodePtr node, std::initializer_list<std::string_view> keys);
    // The integer at the location, or fallback when it is absent or no integer.
    static std::int64_t IntegerOr(const realtime::NodePtr& value, std::int64_t fallback);
    // The text at the location, or "" when absent or no text.
    static std::string TextOr(const realtime::NodePtr& value);
};

} // namespace server
