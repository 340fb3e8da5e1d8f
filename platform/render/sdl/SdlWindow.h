// The game's window on the desktop: a resizable portrait window (a phone's
// screen) with an SDL renderer, and its events turned into InputEvents. It
// opens where the player left it, or as large as the desktop allows (see
// WindowPlacement), and its event queue is what an idle frame loop waits on.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/InputEvent.h"
#include "platform/render/WindowPlacement.h"
#include "platform/render/sdl/SdlRenderer.h"

namespace render {

struct SdlWindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

class SdlWindow {
public:
    // What the window keeps between runs: its inside while it is not
    // maximised, and whether it is.
    struct Place {
        WindowRect rect;
        bool maximized = false;
    };

    // Opens at the saved place when it still fits a display, else at the
    // largest portrait size. Throws when the display or renderer cannot be opened.
    SdlWindow(const std::string& title, const std::optional<Place>& saved);
    ~SdlWindow();

    SdlRenderer& GetRenderer() { return *renderer; }
    // Drains SDL's queue. Window coordinates become design coordinates.
    std::vector<InputEvent> PollEvents();
    // Where the window is now, to open there next time.
    Place CurrentPlace() const;

    // Main thread: waits up to seconds for an event (input, a wake); true when one is there.
    static bool WaitForEvent(double seconds);
    // Any thread: puts a wake-up into the queue, which ends a WaitForEvent;
    // nothing once the window is closing.
    static void Wake();

private:
    Vec2 ToDesign(float windowX, float windowY) const;
    void Append(std::vector<InputEvent>& out, const SDL_Event& event);
    void NoteNormalPlace();

    std::unique_ptr<SDL_Window, SdlWindowDeleter> window;
    WindowRect normalPlace;
    std::unique_ptr<SdlRenderer> renderer;
    std::unordered_map<SDL_FingerID, int> fingers;
    int nextFinger = 1;
};

} // namespace render
