// UTF-8 checks and character steps.
#include "platform/engine/Utf8.h"

#include <cstdint>

namespace engine {
namespace {

// Validates UTF-8 strictly and steps through it leniently. Validation and decoding take a length
// from the lead byte and gather six bits from each continuation byte, while the other walks only
// ask which bytes are continuations. On valid text both find the same character boundaries.
constexpr char32_t REPLACEMENT = 0xFFFD;

// The length a lead byte announces and its payload bits; 0 for a byte that starts nothing.
std::size_t Announced(unsigned char lead, std::uint32_t& bits)
{
    if (lead < 0x80) {
        bits = lead;
        return 1;
    }
    if ((lead >> 5) == 0x6) {
        bits = lead & 0x1F;
        return 2;
    }
    if ((lead >> 4) == 0xE) {
        bits = lead & 0x0F;
        return 3;
    }
    if ((lead >> 3) == 0x1E) {
        bits = lead & 0x07;
        return 4;
    }
    return 0;
}

// The walks' rule: a character starts at the first byte and at every byte that
// does not continue one, so stray continuation bytes at the start count too.
bool StartsCharacter(std::string_view text, std::size_t at)
{
    return at == 0 || !Utf8::IsContinuation(text[at]);
}

} // namespace

bool Utf8::IsValid(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t point = 0;
        const std::size_t length = Announced(static_cast<unsigned char>(text[i]), point);
        // Checking the announced length against the end here lets the loop below index without its
        // own bounds test.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (!IsContinuation(text[i + k])) {
                return false;
            }
            // For E2 82 AC the lead gives 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364,
            // which is U+20AC.
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        static constexpr std::uint32_t SMALLEST[] = { 0, 0, 0x80, 0x800, 0x10000 };
        // Indexed by sequence length, this catches overlong forms: C0 AF decodes to 0x2F, below
        // the 0x80 that two bytes must reach.
        if (point < SMALLEST[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::size_t Utf8::CharacterLength(std::string_view text, std::size_t at)
{
    if (at >= text.size()) {
        return 0;
    }
    std::size_t end = at + 1;
    while (end < text.size() && IsContinuation(text[end])) {
        ++end;
    }
    return end - at;
}

std::size_t Utf8::PreviousStart(std::string_view text, std::size_t end)
{
    // An end past the text is treated as the end of the text.
    std::size_t start = end < text.size() ? end : text.size();
    if (start == 0) {
        return 0;
    }
    --start;
    while (start > 0 && IsContinuation(text[start])) {
        --start;
    }
    return start;
}

std::size_t Utf8::CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        count += StartsCharacter(text, i) ? 1 : 0;
    }
    return count;
}

std::string_view Utf8::Prefix(std::string_view text, std::size_t limit)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (StartsCharacter(text, i)) {
            // Cutting only where the next character starts keeps the last one's continuation bytes
            // with it; a limit of 0 gives an empty view.
            if (count == limit) {
                return text.substr(0, i);
            }
            ++count;
        }
    }
    return text;
}

char32_t Utf8::Next(std::string_view text, std::size_t& at)
{
    std::uint32_t point = 0;
    // The first byte is always consumed, so a loop over Next makes progress even on malformed
    // text.
    const std::size_t length = Announced(static_cast<unsigned char>(text[at++]), point);
    if (length == 0) {
        return REPLACEMENT;
    }
    for (std::size_t k = 1; k < length; ++k) {
        // The byte that breaks the sequence is not consumed: E2 41 gives U+FFFD, and the next call
        // gives 'A'.
        if (at >= text.size() || !IsContinuation(text[at])) {
            return REPLACEMENT;
        }
        point = (point << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    return point;
}

} // namespace engine
