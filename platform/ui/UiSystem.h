// The UI of a run, on a persistent object "[UI]": takes the window's (or a
// test's) input events at the start of each frame and routes them, reports
// the world's overlaps on each physics step, steps the tweens and the popups
// late in the frame, and draws the world's sprites and then the canvases at
// its end. A frame whose picture is the last one drawn is not drawn again,
// and the world or the canvases are not even recorded again while nothing of
// theirs changed (see VisualEpoch; builds with assertions record them all the
// same and stop when they differ). The UI tells the frame loop when it next
// needs a frame (something moved in the last one, a tween runs or waits,
// input is queued), so an idle window costs next to nothing.
//
//     render::HeadlessRenderer renderer;             // or the window's SdlRenderer
//     auto& ui = ui::UiSystem::Install(renderer);
//     ui.Push(press);                                 // tests feed events; the program pumps its window
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/FrameSystems.h"
#include "platform/engine/VisualEpoch.h"
#include "platform/render/Color.h"
#include "platform/render/DrawList.h"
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

    void SetRenderer(render::Renderer* newRenderer)
    {
        renderer = newRenderer;
        shownOn = nullptr;
    }
    render::Renderer* GetRenderer() const { return renderer; }
    void SetClearColor(render::Color color) { clearColor = color; }
    // The window to pump; without one, only pushed events arrive.
    void SetWindow(render::SdlWindow* newWindow) { window = newWindow; }
    // Reads the window's events (between frames too, while the app is in the
    // background): quit and minimise act at once, the rest (a lost picture to
    // draw again among them) wait for the next frame.
    void PumpWindow();
    // Queues an event for the next frame's input step.
    void Push(render::InputEvent event) { queued.push_back(std::move(event)); }

    Tweens& GetTweens() { return tweens; }
    EventSystem& GetEvents() { return events; }
    PopupManager& GetPopups() { return popups; }
    render::Physics2D& GetPhysics() { return physics; }

    bool GetKeyDown(const std::string& key) const { return keysDown.count(key) != 0; }
    // Draws one frame now, changed or not (also used by screenshots).
    void Render();
    // The next frame draws even if its picture did not change (the window lost its contents).
    void RequestRedraw() { redrawRequested = true; }
    // Frames whose picture was drawn, and those that showed nothing new and were not.
    std::uint64_t FramesDrawn() const { return framesDrawn; }
    std::uint64_t FramesSkipped() const { return framesSkipped; }
    // Real seconds after the last frame began until the UI needs another (see FrameSystems).
    double SecondsUntilDue() const;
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
    // One layer of the picture (the world's sprites, the canvases): the draws
    // on screen, the visual epoch before they were recorded (a layout pass
    // may move it on) and a list to record the next ones into.
    struct Part {
        render::DrawList shown;
        render::DrawList recorded;
        std::uint64_t shownEpoch = 0;
    };
    // The frame's drawing: the parts whose epoch moved are recorded and
    // compared with the ones on screen; the frame is drawn when one differs.
    void RenderFrame();
    // Records the part again; true when it differs from the one on screen (then it is the one shown).
    bool Rerecord(Part& part, engine::VisualLayer layer);
    // Records a part taken as unchanged and stops when it shows something new.
    void CheckUnchanged(Part& part, engine::VisualLayer layer);
    void Record(render::Renderer& target, engine::VisualLayer layer);
    void Show();
    void Draw(render::Renderer& target);
    void DrawWorld(render::Renderer& target);
    void DrawCanvases(render::Renderer& target);
    // Runs the layout groups when something they read changed since they last ran (canvases only).
    void LayOut();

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
    // The picture on screen (drawn into shownOn) in its parts.
    Part world;
    Part canvases;
    const render::Renderer* shownOn = nullptr;
    std::uint64_t laidOutAt = ~std::uint64_t{ 0 };
    bool redrawRequested = false;
    bool pictureChanged = false;
    std::uint64_t framesDrawn = 0;
    std::uint64_t framesSkipped = 0;
};

} // namespace ui
