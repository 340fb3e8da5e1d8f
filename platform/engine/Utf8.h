// UTF-8 text, for every layer that must tell text from other bytes (JSON holds
// only UTF-8) or step through it a character at a time (text fields, fonts,
// the game's own helpers). Walks are lenient, so any bytes can be stepped
// through: a character starts at the first byte and at every byte that is not
// a continuation byte, and runs over the continuation bytes after it.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

class Utf8 {
public:
    // Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
    // surrogates, nothing above U+10FFFF.
    static bool IsValid(std::string_view text);

    // A byte that continues a character (10xxxxxx) rather than starting one.
    static bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
    // Bytes of the character at text[at]: its first byte and the continuation
    // bytes after it.
    static std::size_t CharacterLength(std::string_view text, std::size_t at);
    // Where the character before byte `end` starts (0 when there is none).
    static std::size_t PreviousStart(std::string_view text, std::size_t end);
    // Characters in text, as the walks count them.
    static std::size_t CharacterCount(std::string_view text);
    // The first `limit` characters of text.
    static std::string_view Prefix(std::string_view text, std::size_t limit);
    // Decodes the code point at text[at] (at < text.size()) and moves `at`
    // past it; a malformed or cut-short sequence gives U+FFFD.
    static char32_t Next(std::string_view text, std::size_t& at);
};

} // namespace engine
