// Key order: integer keys numerically first, then byte order.
#include "platform/realtime/KeyOrder.h"

#include <limits>

namespace realtime {

// Sorts keys by first trying to read each one as a canonical integer, then comparing two numbers
// by value and two texts byte by byte, with a number ahead of a text. KeyLess gives ordered
// containers this same order.
std::optional<std::int32_t> KeyOrder::IntegerKey(std::string_view key)
{
    std::size_t i = 0;
    const bool negative = !key.empty() && key[0] == '-';
    if (negative) {
        i = 1;
    }
    const std::size_t digits = key.size() - i;
    // Ten digits are enough for every 32-bit value and keep the sum well inside 64 bits. "0"
    // passes, while "07", "-0" and a lone "-" do not.
    if (digits == 0 || digits > 10 || (key[i] == '0' && (digits > 1 || negative))) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; i < key.size(); ++i) {
        const char c = key[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (negative) {
        value = -value;
    }
    // Ten digits can still be too large: "2147483648" stays a text key, while "-2147483648"
    // passes.
    if (value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

int KeyOrder::Compare(std::string_view a, std::string_view b)
{
    const auto ia = IntegerKey(a);
    const auto ib = IntegerKey(b);
    if (ia && ib) {
        return *ia < *ib ? -1 : (*ia > *ib ? 1 : 0);
    }
    if (ia) {
        return -1;
    }
    if (ib) {
        return 1;
    }
    // char_traits<char> compares as unsigned bytes.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool KeyLess::operator()(std::string_view a, std::string_view b) const
{
    return KeyOrder::Compare(a, b) < 0;
}

} // namespace realtime
