// The one order of keys used everywhere: keys that are 32-bit integers first,
// in numeric order, then every other key in byte order.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace realtime {

struct KeyLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

class KeyOrder {
public:
    // The key's number when it is the canonical text of a 32-bit integer ("7",
    // "-12"; not "07", "-0" or "+1").
    static std::optional<std::int32_t> IntegerKey(std::string_view key);
    // Negative, zero or positive as a sorts before, with or after b.
    static int Compare(std::string_view a, std::string_view b);
};

} // namespace realtime
