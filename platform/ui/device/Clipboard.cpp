// Clipboard access.
#include "platform/ui/device/Clipboard.h"

#include <SDL.h>

namespace ui {

namespace {
// One in-process string backs both calls: SetText fills it even with a display, so GetText can
// fall back on it when the system clipboard has no text.
std::string& Local()
{
    static std::string text;
    return text;
}

bool HasDisplay()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
} // namespace

void Clipboard::SetText(const std::string& text)
{
    Local() = text;
    if (HasDisplay()) {
        SDL_SetClipboardText(text.c_str());
    }
}

std::string Clipboard::GetText()
{
    if (HasDisplay() && SDL_HasClipboardText() == SDL_TRUE) {
        char* text = SDL_GetClipboardText();
        std::string copy = text != nullptr ? text : "";
        // SDL's buffer belongs to the caller, so it is freed once copied.
        SDL_free(text);
        return copy;
    }
    return Local();
}

} // namespace ui
