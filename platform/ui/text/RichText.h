// The rich-text subset labels understand: <b>, <color=#RRGGBB[AA]> (or a few
// colour names), <size=N>, each closed by its end tag, and &lt; &gt; &amp;.
// Text from other players goes through Escape first, so it shows as typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Color.h"

namespace ui {

struct TextRun {
    std::string text;
    bool bold = false;
    std::optional<render::Color> color;
    std::optional<int> size;

    bool SameStyle(const TextRun& other) const
    {
        return bold == other.bold && color == other.color && size == other.size;
    }
};

class RichText {
public:
    // Runs of equal style in order. Unknown or unbalanced tags show as text.
    static std::vector<TextRun> Parse(std::string_view markup);
    // Text that Parse shows exactly as given.
    static std::string Escape(std::string_view plain);
    // What Parse would show, without styles.
    static std::string Strip(std::string_view markup);
};

} // namespace ui
