// Checks of UTF-8 text, for code that must tell text from other bytes (JSON
// holds only UTF-8).
#pragma once

#include <string_view>

namespace engine {

class Utf8 {
public:
    // Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
    // surrogates, nothing above U+10FFFF.
    static bool IsValid(std::string_view text);
};

} // namespace engine
