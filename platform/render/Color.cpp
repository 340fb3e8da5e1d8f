// Colour parsing and byte conversion.
#include "platform/render/Color.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// Reads hex colour text into channels from 0 to 1 and turns a channel back into a byte. FromHex
// joins two HexDigit results per byte and gives none at the first bad character.
std::optional<int> HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

} // namespace

std::optional<Color> Color::FromHex(std::string_view hex)
{
    if (hex.empty() || hex.front() != '#' || (hex.size() != 7 && hex.size() != 9)) {
        return std::nullopt;
    }
    // Alpha starts at 255, so the form without alpha digits is opaque.
    std::uint8_t bytes[4] = { 0, 0, 0, 255 };
    // For 7 characters i runs over 0, 2 and 4, and the last read is at index 6.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const auto high = HexDigit(hex[i + 1]);
        const auto low = HexDigit(hex[i + 2]);
        if (!high || !low) {
            return std::nullopt;
        }
        bytes[i / 2] = static_cast<std::uint8_t>(*high * 16 + *low);
    }
    return Rgb(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::uint8_t Color::ToByte(float channel)
{
    // Clamped first, since a value outside 0 to 1 would not fit the byte. Rounding makes 0.5 into
    // 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

} // namespace render
