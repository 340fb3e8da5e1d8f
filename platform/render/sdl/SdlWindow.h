// The game's window on the desktop: a resizable portrait window (a phone's
// screen) with an SDL renderer, and its events turned into InputEvents.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/InputEvent.h"
#include "platform/render/sdl/SdlRenderer.h"

namespace render {

struct SdlWindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

class SdlWindow {
public:
    // Throws when the display or renderer cannot be opened.
    SdlWindow(const std::string& title, int width, int height);
    ~SdlWindow();

    SdlRenderer& GetRenderer() { return *renderer; }
    // Drains SDL's queue. Window coordinates become design coordinates.
    std::vector<InputEvent> PollEvents();

private:
    Vec2 ToDesign(float windowX, float windowY) const;
    void Append(std::vector<InputEvent>& out, const SDL_Event& event);

    std::unique_ptr<SDL_Window, SdlWindowDeleter> window;
    std::unique_ptr<SdlRenderer> renderer;
    std::unordered_map<SDL_FingerID, int> fingers;
    int nextFinger = 1;
};

} // namespace render
