// Lays styled runs out in a box: greedy word wrap, explicit line breaks,
// horizontal and vertical alignment. Gives the pieces to draw (one per run of
// a line) and the text's preferred (unwrapped) size.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/Geometry.h"
#include "platform/ui/text/RichText.h"

namespace ui {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextSettings {
    int fontSize = 40;
    bool bold = false;
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    bool wrap = true;
    float lineSpacing = 1.0f;
};

struct PlacedRun {
    std::string text;
    render::FontWeight weight = render::FontWeight::Regular;
    int size = 0;
    std::optional<render::Color> color; // from markup; none: the label's colour
    render::Rect rect; // relative to the box's top-left corner
};

struct TextLayoutResult {
    std::vector<PlacedRun> runs;
    render::Vec2 preferredSize; // without wrapping
    render::Vec2 usedSize; // as laid out in the box
    int lineCount = 0;
};

class TextLayout {
public:
    static TextLayoutResult Layout(const std::vector<TextRun>& runs, const TextSettings& settings,
        render::Vec2 box, render::FontLibrary& fonts);
};

} // namespace ui
