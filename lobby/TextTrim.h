// White space trimming and a length cap counted in characters, for what the
// player types.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TextTrim {
public:
    // Without leading and trailing white space (ASCII and the Unicode spaces a keyboard types).
    static std::string Trim(std::string_view text);
    // At most maxCharacters UTF-8 characters, never cutting one in half.
    static std::string Cap(std::string_view text, std::size_t maxCharacters);
};
