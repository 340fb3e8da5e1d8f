// Word wrap and alignment.
#include "platform/ui/text/TextLayout.h"

#include <algorithm>
#include <limits>

namespace ui {

namespace {

// Cuts styled runs into words, packs the words greedily into lines and turns the lines into
// positioned rectangles. Layout breaks the lines once without a width limit to learn the preferred
// size and, when wrapping is on, again with the box's width. Words and pieces point into the
// caller's runs for their style, so those runs must stay alive and unmoved during the call; the
// result holds copies and no such pointers.
struct Word {
    std::string text; // includes trailing spaces
    const TextRun* style = nullptr;
    bool lineBreakAfter = false;
};

// Neighbouring words of equal style share one piece. Its width is the sum of the word widths as
// measured one by one, until trailing spaces are cut.
struct Piece {
    std::string text;
    const TextRun* style;
    float width;
};

// The height is that of the tallest font in the line; line spacing is multiplied in at the very
// end of BreakLines.
struct Line {
    std::vector<Piece> pieces;
    float width = 0.0f;
    float height = 0.0f;
};

std::vector<Word> SplitWords(const std::vector<TextRun>& runs)
{
    std::vector<Word> words;
    for (const TextRun& run : runs) {
        std::size_t i = 0;
        while (i < run.text.size()) {
            if (run.text[i] == '\n') {
                // A break is stored on the word before it. At the start of the text or after
                // another break an empty word carries it, which makes the blank line: "a", two
                // breaks and "b" give the words "a", "" and "b".
                if (words.empty() || words.back().lineBreakAfter) {
                    words.push_back({ "", &run, false });
                }
                words.back().lineBreakAfter = true;
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < run.text.size() && run.text[end] != ' ' && run.text[end] != '\n') {
                ++end;
            }
            // Spaces stay with the word before them; leading spaces form a word of their own. One
            // of the two loops moves on by at least one character, since a line break was handled
            // above.
            while (end < run.text.size() && run.text[end] == ' ') {
                ++end;
            }
            words.push_back({ run.text.substr(i, end - i), &run, false });
            i = end;
        }
    }
    return words;
}

int SizeOf(const TextRun& run, const TextSettings& settings)
{
    return run.size.value_or(settings.fontSize);
}

render::FontWeight WeightOf(const TextRun& run, const TextSettings& settings)
{
    return run.bold || settings.bold ? render::FontWeight::Bold : render::FontWeight::Regular;
}

std::vector<Line> BreakLines(
    const std::vector<Word>& words, const TextSettings& settings, float maxWidth, render::FontLibrary& fonts)
{
    // Starting with one line means that empty text still has a line count of 1 and a height.
    std::vector<Line> lines(1);
    for (const Word& word : words) {
        const int size = SizeOf(*word.style, settings);
        const float width = fonts.Measure(word.text, WeightOf(*word.style, settings), size).x;
        Line& line = lines.back();
        // A line that is still empty takes the word whatever its width, so a word wider than the
        // box stands whole on its own line and leaves no blank line before it.
        if (!line.pieces.empty() && line.width + width > maxWidth) {
            lines.emplace_back();
        }
        // Fetched again because emplace_back may have moved the lines, leaving the earlier
        // reference dangling.
        Line& target = lines.back();
        if (!target.pieces.empty() && target.pieces.back().style->SameStyle(*word.style)) {
            target.pieces.back().text += word.text;
            target.pieces.back().width += width;
        } else {
            target.pieces.push_back({ word.text, word.style, width });
        }
        target.width += width;
        target.height = std::max(target.height, static_cast<float>(fonts.LineHeight(size)));
        // A break after the last word therefore leaves an empty last line, which counts.
        if (word.lineBreakAfter) {
            lines.emplace_back();
        }
    }
    for (Line& line : lines) {
        // Trailing spaces do not count for alignment.
        if (!line.pieces.empty()) {
            Piece& last = line.pieces.back();
            const std::size_t kept = last.text.find_last_not_of(' ');
            const std::string trimmed
                = kept == std::string::npos ? std::string() : last.text.substr(0, kept + 1);
            if (trimmed.size() != last.text.size()) {
                const float trimmedWidth
                    = fonts.Measure(trimmed, WeightOf(*last.style, settings), SizeOf(*last.style, settings))
                          .x;
                // Only the difference comes off the line: a last piece of 50 that measures 42
                // without its spaces shortens the line by 8.
                line.width -= last.width - trimmedWidth;
                last.width = trimmedWidth;
                last.text = trimmed;
            }
        }
        // A line without pieces, as after a final break or in empty text, gets the height of the
        // default font size.
        if (line.height <= 0.0f) {
            line.height = static_cast<float>(fonts.LineHeight(settings.fontSize));
        }
        line.height *= settings.lineSpacing;
    }
    return lines;
}

} // namespace

TextLayoutResult TextLayout::Layout(const std::vector<TextRun>& runs, const TextSettings& settings,
    render::Vec2 box, render::FontLibrary& fonts)
{
    TextLayoutResult result;
    const std::vector<Word> words = SplitWords(runs);
    constexpr float UNBOUNDED = std::numeric_limits<float>::max();

    // The limit is the largest float, so only explicit breaks start new lines here.
    const std::vector<Line> unwrapped = BreakLines(words, settings, UNBOUNDED, fonts);
    for (const Line& line : unwrapped) {
        result.preferredSize.x = std::max(result.preferredSize.x, line.width);
        result.preferredSize.y += line.height;
    }
    const std::vector<Line> lines = settings.wrap ? BreakLines(words, settings, box.x, fonts) : unwrapped;

    float totalHeight = 0.0f;
    for (const Line& line : lines) {
        totalHeight += line.height;
        result.usedSize.x = std::max(result.usedSize.x, line.width);
    }
    result.usedSize.y = totalHeight;
    result.lineCount = static_cast<int>(lines.size());

    float y = 0.0f;
    if (settings.vertical == VerticalAlign::Middle) {
        // Text taller than the box overflows equally at both ends: a box of 100 and text of 140
        // give y = -20.
        y = (box.y - totalHeight) * 0.5f;
    } else if (settings.vertical == VerticalAlign::Bottom) {
        y = box.y - totalHeight;
    }
    for (const Line& line : lines) {
        float x = 0.0f;
        if (settings.horizontal == HorizontalAlign::Center) {
            x = (box.x - line.width) * 0.5f;
        } else if (settings.horizontal == HorizontalAlign::Right) {
            x = box.x - line.width;
        }
        for (const Piece& piece : line.pieces) {
            const int size = SizeOf(*piece.style, settings);
            const float height = static_cast<float>(fonts.LineHeight(size));
            // A piece that held only spaces is empty after trimming and yields nothing to draw.
            if (!piece.text.empty()) {
                result.runs.push_back({ piece.text, WeightOf(*piece.style, settings), size,
                    piece.style->color, { x, y + (line.height - height), piece.width, height } });
            }
            x += piece.width;
        }
        y += line.height;
    }
    return result;
}

} // namespace ui
