// Bidirectional reordering and Arabic shaping through fribidi.
#include "platform/ui/loc/RightToLeft.h"

#include <fribidi.h>

#include <vector>

namespace ui {

namespace {

// Passes text through fribidi as code points: UTF-8 is decoded, reordered and shaped, then encoded
// again. Fix does this line by line and puts the line breaks back, while HasRightToLeft uses the
// same decoding only to look at letter types. A line that is empty or that fribidi cannot process
// comes back unchanged.
std::vector<FriBidiChar> ToUnicode(std::string_view utf8)
{
    // A code point takes at least one byte, so the byte count is enough room; the resize below
    // cuts it to the real length.
    std::vector<FriBidiChar> unicode(utf8.size() + 1);
    const FriBidiStrIndex length = fribidi_charset_to_unicode(
        FRIBIDI_CHAR_SET_UTF8, utf8.data(), static_cast<FriBidiStrIndex>(utf8.size()), unicode.data());
    unicode.resize(static_cast<std::size_t>(length));
    return unicode;
}

std::string FixLine(std::string_view line)
{
    std::vector<FriBidiChar> logical = ToUnicode(line);
    if (logical.empty()) {
        return std::string(line);
    }
    std::vector<FriBidiChar> visual(logical.size() + 1);
    // Neutral lets fribidi take the line's base direction from its first strongly directed letter.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    const auto length = static_cast<FriBidiStrIndex>(logical.size());
    if (fribidi_log2vis(logical.data(), length, &direction, visual.data(), nullptr, nullptr, nullptr) == 0) {
        return std::string(line);
    }
    // Ligatures leave a filler character where the joined letter was.
    visual.resize(logical.size());
    // Lam and alef, two letters, become one ligature and one filler; removing the filler leaves
    // one character, so the length is counted afterwards.
    std::erase(visual, FriBidiChar{ 0xFEFF });
    const auto shown = static_cast<FriBidiStrIndex>(visual.size());
    // UTF-8 needs at most four bytes per code point, plus one for the terminator.
    std::string out(logical.size() * 4 + 1, '\0');
    const FriBidiStrIndex bytes
        = fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, visual.data(), shown, out.data());
    out.resize(static_cast<std::size_t>(bytes));
    return out;
}

} // namespace

std::string RightToLeft::Fix(std::string_view logical)
{
    std::string fixed;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = logical.find('\n', start);
        // The break stays outside the reordered piece, so no text moves between lines. After a
        // final break an empty line is processed, which keeps that break.
        fixed += FixLine(
            logical.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        fixed += '\n';
        start = end + 1;
    }
    return fixed;
}

bool RightToLeft::HasRightToLeft(std::string_view text)
{
    for (const FriBidiChar c : ToUnicode(text)) {
        if (FRIBIDI_IS_RTL(fribidi_get_bidi_type(c))) {
            return true;
        }
    }
    return false;
}

} // namespace ui
