// A drawn pixel's colour channels, for the screenshot tests' checks at known spots.
#pragma once

#include <cstdint>

namespace match::test {

struct Rgb {
    int r;
    int g;
    int b;
};

inline Rgb ColourOf(std::uint32_t rgba)
{
    return { static_cast<int>(rgba >> 24), static_cast<int>(rgba >> 16 & 0xFF),
        static_cast<int>(rgba >> 8 & 0xFF) };
}

} // namespace match::test
