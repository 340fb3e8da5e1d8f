// Trimming and capping typed text.
#include "lobby/TextTrim.h"

#include "platform/engine/Utf8.h"

namespace {

bool IsSpace(char32_t c)
{
    // The zero-width 0x200B and 0xFEFF count too, so text made only of invisible characters trims
    // to nothing.
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0xA0
        || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F
        || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

} // namespace

std::string TextTrim::Trim(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end) {
        // Decoding advances a copy, so begin stays on the first character that is not a space.
        std::size_t at = begin;
        if (!IsSpace(engine::Utf8::Next(text, at))) {
            break;
        }
        begin = at;
    }
    // Stopping at begin leaves all-space text empty; " a " ends with begin 1, end 2.
    while (end > begin) {
        const std::size_t start = engine::Utf8::PreviousStart(text, end);
        std::size_t at = start;
        if (!IsSpace(engine::Utf8::Next(text, at))) {
            break;
        }
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string TextTrim::Cap(std::string_view text, std::size_t maxCharacters)
{
    // Bytes may exceed maxCharacters: three two-byte letters capped at 2 keep 4 bytes.
    return std::string(engine::Utf8::Prefix(text, maxCharacters));
}
