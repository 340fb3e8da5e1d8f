// Right-to-left fixing for Arabic, Persian and Hebrew: joins and shapes Arabic
// letters and puts each line in display order, so the renderer can draw it
// left to right.
#pragma once

#include <string>
#include <string_view>

namespace ui {

class RightToLeft {
public:
    // Each line of logical-order UTF-8 text, shaped and in visual order.
    static std::string Fix(std::string_view logical);
    // Whether the text holds any right-to-left letter.
    static bool HasRightToLeft(std::string_view text);
};

} // namespace ui
