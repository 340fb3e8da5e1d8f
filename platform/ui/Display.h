// The program's screen: a portrait window with the SDL renderer, or, when
// asked for or when no display can be opened, the recording renderer. Run
// drives the engine's frames at its target rate, pumping the window between
// frames too, so a minimised (backgrounded) app runs no frames and the close
// button quits.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/render/Renderer.h"

namespace render {
class SdlWindow;
}

namespace ui {

enum class DisplayMode { Window, Headless };

class Display {
public:
    // Installs the UiSystem of the running engine on the chosen renderer.
    static std::unique_ptr<Display> Open(DisplayMode mode);
    ~Display();

    bool HasWindow() const { return window != nullptr; }
    render::Renderer& GetRenderer() const { return *renderer; }

    // Frames until keepRunning says no, a quit is asked for, or maxFrames ran (0: no limit).
    std::uint64_t Run(
        engine::Engine& engine, const std::function<bool()>& keepRunning, std::uint64_t maxFrames);

private:
    Display() = default;

    std::unique_ptr<render::SdlWindow> window;
    std::unique_ptr<render::Renderer> headless;
    render::Renderer* renderer = nullptr;
};

} // namespace ui
