// The system clipboard through SDL when a display is open; otherwise an
// in-process one, so headless runs and tests copy and paste too.
#pragma once

#include <string>

namespace ui {

class Clipboard {
public:
    static void SetText(const std::string& text);
    static std::string GetText();
};

} // namespace ui
