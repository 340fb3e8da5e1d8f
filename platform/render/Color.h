// A colour with alpha, each channel 0 to 1, as the UI and tweens work with it;
// converted to bytes only when drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace render {

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    static constexpr Color Rgb(
        std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255)
    {
        return { red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f };
    }
    // "#RRGGBB" or "#RRGGBBAA"; none for anything else.
    static std::optional<Color> FromHex(std::string_view hex);

    Color WithAlpha(float alpha) const { return { r, g, b, alpha }; }
    Color operator*(const Color& other) const
    {
        return { r * other.r, g * other.g, b * other.b, a * other.a };
    }
    bool operator==(const Color&) const = default;

    std::uint8_t R8() const { return ToByte(r); }
    std::uint8_t G8() const { return ToByte(g); }
    std::uint8_t B8() const { return ToByte(b); }
    std::uint8_t A8() const { return ToByte(a); }

    static std::uint8_t ToByte(float channel);
};

namespace colors {
inline constexpr Color WHITE{ 1, 1, 1, 1 };
inline constexpr Color BLACK{ 0, 0, 0, 1 };
inline constexpr Color CLEAR{ 0, 0, 0, 0 };
} // namespace colors

} // namespace render
