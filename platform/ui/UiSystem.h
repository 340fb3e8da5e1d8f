// The UI of a run, on a persistent object "[UI]": takes the window's (or a
// test's) input events at the start of each frame and routes them, steps the
// tweens, the popups, the layouts and the world's overlap reports late in the
// frame, and draws the world's sprites and then the canvases at its end.
//
//     render::HeadlessRenderer renderer;             // or the window's SdlRenderer
//     auto& ui = ui::UiSystem::Install(renderer);
//     ui.Push(press);                                 // tests feed events; the program pumps its window
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/FrameSystems.h"
#include "platform/render/Color.h"
#include "platform/render/InputEvent.h"
#include "platform/render/Renderer.h"
#include "platform/render/world/Physics2D.h"
#include "platform/ui/input/EventSystem.h"
#include "platform/ui/popup/PopupManager.h"
#include "platform/ui/tween/Tweens.h"

namespace render {
class SdlWindow;
}

namespace ui {

class UiSystem : public engine::Component {
public:
    // Makes the "[UI]" object of this engine (once) drawing with renderer.
    static UiSystem& Install(render::Renderer& renderer);
    static UiSystem& Instance();
    static bool HasInstance();

    void SetRenderer(render::Renderer* newRenderer) { renderer = newRenderer; }
    render::Renderer* GetRenderer() const { return renderer; }
    void SetClearColor(render::Color color) { clearColor = color; }
    // The window to pump; without one, only pushed events arrive.
    void SetWindow(render::SdlWindow* newWindow) { window = newWindow; }
    // Reads the window's events (between frames too, while the app is in the
    // background): quit and minimise act at once, the rest wait for the next frame.
    void PumpWindow();
    // Queues an event for the next frame's input step.
    void Push(render::InputEvent event) { queued.push_back(std::move(event)); }

    Tweens& GetTweens() { return tweens; }
    EventSystem& GetEvents() { return events; }
    PopupManager& GetPopups() { return popups; }
    render::Physics2D& GetPhysics() { return physics; }

    bool GetKeyDown(const std::string& key) const { return keysDown.count(key) != 0; }
    // Draws one frame now (also used by screenshots).
    void Render();
    // Draws the current screen into an image of this size (letterboxed) and
    // saves it: PNG, or JPEG for a .jpg name.
    bool SaveScreenshot(const std::filesystem::path& path, int width, int height);

protected:
    void Wake() override;
    void OnDestroy() override;
    void OnAppPause(bool paused) override;

private:
    void RunInput();
    void RunLate();

    render::Renderer* renderer = nullptr;
    render::SdlWindow* window = nullptr;
    render::Color clearColor = render::Color::Rgb(20, 24, 38);
    std::vector<render::InputEvent> queued;
    std::set<std::string> keysDown;
    Tweens tweens;
    EventSystem events;
    PopupManager popups;
    render::Physics2D physics;
    std::vector<engine::FrameSystems::SystemId> systems;
};

} // namespace ui
