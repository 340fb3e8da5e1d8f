// The program's screen: a portrait window with the SDL renderer, or, when
// asked for or when no display can be opened, the recording renderer. It
// hooks into the engine's one frame loop rather than running its own: the
// UiSystem pumps the window in the Input phase and draws in the Render phase,
// and the window's event queue is what the loop's idle waits block on, so
// input wakes an idle app. The window opens where the player left it last
// time (kept in the data folder) and its place is kept again when it closes.
//
//     const auto display = ui::Display::Open(ui::DisplayMode::Window);
//     engine.Run([] { return !quit; });
#pragma once

#include <memory>

#include "platform/render/Renderer.h"

namespace render {
class SdlWindow;
}

namespace ui {

enum class DisplayMode { Window, Headless };

class Display {
public:
    // The file in the data folder that keeps the window's last place.
    static constexpr const char* PLACE_FILE = "window.json";

    // Installs the UiSystem of the running engine on the chosen renderer.
    static std::unique_ptr<Display> Open(DisplayMode mode);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool HasWindow() const { return window != nullptr; }
    render::Renderer& GetRenderer() const { return *renderer; }

private:
    Display() = default;

    std::unique_ptr<render::SdlWindow> window;
    std::unique_ptr<render::Renderer> headless;
    render::Renderer* renderer = nullptr;
};

} // namespace ui
