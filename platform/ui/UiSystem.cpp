// Frame hooks of the UI and the drawing walk.
#include "platform/ui/UiSystem.h"

#include <cassert>
#include <optional>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/render/sdl/SdlWindow.h"
#include "platform/render/world/Camera.h"
#include "platform/render/world/SpriteRenderer.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/core/CanvasGroup.h"
#include "platform/ui/core/Graphic.h"
#include "platform/ui/core/Mask.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/layout/LayoutRebuilder.h"

namespace ui {

namespace {
// One UiSystem at a time is reachable through this pointer, which Wake sets and OnDestroy clears.
// Wake hooks the frame phases: input events collect in a queue and are routed in a batch, then
// physics, tweens and popups run, and rendering comes last. RenderFrame records the world and the
// canvases as separate draw lists when their epochs move, and replays both if either differs from
// what is on screen. Whether the picture changed then feeds SecondsUntilDue, which tells the loop
// how soon to come back. Render and SaveScreenshot bypass the lists and draw directly.
UiSystem* current = nullptr;

// frame is the element's own (its parent's passed down); children holds the
// children of every element on the way down, each list above its parent's.
void DrawBranch(render::Renderer& renderer, RectTransform& rect, const RectTransform::Frame& frame,
    float alpha, std::optional<render::Rect> clip, std::vector<RectTransform*>& children)
{
    engine::SceneObject& object = rect.Object();
    if (!object.IsActiveInHierarchy() || object.IsBeingDestroyed()) {
        return;
    }
    // Group opacity multiplies on the way down: a group at 0.5 inside another at 0.5 draws at
    // 0.25. At zero the whole branch is skipped.
    if (const auto* group = object.GetComponent<CanvasGroup>();
        group != nullptr && group->IsActiveAndEnabled()) {
        alpha *= group->Alpha();
    }
    if (alpha <= 0.0f) {
        return;
    }
    const render::Rect screen = RectTransform::RectOf(frame);
    // A mask narrows the clip for the children only; the element's own graphics keep the clip it
    // was given. A clip spanning x 0 to 100 and a mask spanning 60 to 160 leave the children 60 to
    // 100.
    std::optional<render::Rect> inner = clip;
    if (const auto* mask = object.GetComponent<Mask>(); mask != nullptr && mask->IsActiveAndEnabled()) {
        inner = clip ? clip->Intersect(screen) : screen;
    }
    if (inner && inner->IsEmpty()) {
        return;
    }
    // The clip is set just before the first enabled graphic, so elements without one cost no call.
    // It can't be taken over from the previous element, which may have left a different clip.
    bool clipSet = false;
    // The list is cached (casting every component each frame is dear); taken
    // again for each graphic in case one's drawing changes the components.
    for (std::size_t i = 0; i < object.ComponentsOf<Graphic>().size(); ++i) {
        auto* graphic = static_cast<Graphic*>(object.ComponentsOf<Graphic>()[i]);
        if (!graphic->IsActiveAndEnabled()) {
            continue;
        }
        if (!clipSet) {
            renderer.SetClip(clip);
            clipSet = true;
        }
        graphic->Draw(renderer, screen, alpha);
    }
    // The shared vector works as a stack. With three children from index 0, the first child's own
    // two take slots 3 and 4 and are dropped before the second child is drawn. Going by index
    // matters, as deeper calls may grow the vector and move its storage, which would break
    // iterators.
    const std::size_t first = children.size();
    rect.AppendChildren(children);
    const std::size_t end = children.size();
    for (std::size_t i = first; i < end; ++i) {
        RectTransform& child = *children[i];
        DrawBranch(renderer, child, child.FrameIn(frame), alpha, inner, children);
    }
    children.resize(first);
}
} // namespace

UiSystem& UiSystem::Install(render::Renderer& renderer)
{
    // A repeated call only switches the renderer; the existing system keeps its queue, tweens and
    // popups.
    if (current != nullptr) {
        current->SetRenderer(&renderer);
        return *current;
    }
    engine::SceneObject& object = engine::SceneObject::Create("[UI]");
    object.MarkPersistent();
    UiSystem& system = object.AddComponent<UiSystem>();
    system.SetRenderer(&renderer);
    return system;
}

UiSystem& UiSystem::Instance()
{
    assert(current != nullptr && "UiSystem::Install first");
    return *current;
}

bool UiSystem::HasInstance()
{
    return current != nullptr;
}

void UiSystem::Wake()
{
    current = this;
    engine::FrameSystems& frame = engine::Engine::Instance().GetSystems();
    // The callbacks capture this, so each id is kept for OnDestroy to remove; a hook left behind
    // would call into a destroyed object.
    systems.push_back(frame.Add(engine::FramePhase::Input, "ui.input", [this] { RunInput(); }));
    systems.push_back(frame.Add(engine::FramePhase::Physics, "ui.physics", [this] { physics.Step(); }));
    systems.push_back(frame.Add(engine::FramePhase::Late, "ui.late", [this] { RunLate(); }));
    systems.push_back(frame.Add(engine::FramePhase::Render, "ui.render", [this] { RenderFrame(); }));
    systems.push_back(frame.AddDueQuery("ui", [this] { return SecondsUntilDue(); }));
}

void UiSystem::OnDestroy()
{
    // At shutdown the engine may already be gone, and its hooks with it.
    if (engine::Engine::HasInstance()) {
        for (const auto id : systems) {
            engine::Engine::Instance().GetSystems().Remove(id);
        }
    }
    if (current == this) {
        current = nullptr;
    }
}

void UiSystem::OnAppPause(bool paused)
{
    // A press held while the app goes to the background is dropped, since its release may never
    // arrive. Resuming needs no action here.
    if (paused) {
        events.CancelAll();
    }
}

void UiSystem::PumpWindow()
{
    if (window == nullptr) {
        return;
    }
    for (render::InputEvent& event : window->PollEvents()) {
        switch (event.kind) {
        case render::InputEventKind::Quit:
            engine::Engine::Instance().RequestQuit();
            break;
        case render::InputEventKind::Background:
            engine::Engine::Instance().SetAppPaused(true);
            break;
        case render::InputEventKind::Foreground:
            engine::Engine::Instance().SetAppPaused(false);
            break;
        default:
            queued.push_back(std::move(event));
        }
    }
}

void UiSystem::RunInput()
{
    // Cleared before this frame's events are read, so a key counts as down until the next input
    // step and the later phases can still see it.
    keysDown.clear();
    PumpWindow();
    std::vector<render::InputEvent> batch;
    // Handlers may push new events while the batch runs; those land in the emptied queue and wait
    // for the next frame instead of disturbing this loop.
    batch.swap(queued);
    for (const render::InputEvent& event : batch) {
        if (event.kind == render::InputEventKind::Exposed) {
            redrawRequested = true;
            continue;
        }
        if (event.kind == render::InputEventKind::KeyDown) {
            // Noted before the event is routed, so a handler asking GetKeyDown already sees the
            // key.
            keysDown.insert(event.text);
        }
        events.Handle(event);
    }
    events.CheckPresses();
}

void UiSystem::RunLate()
{
    const engine::FrameTime& time = engine::Engine::Instance().GetTime();
    tweens.Update(time.DeltaTime(), time.UnscaledDeltaTime(), time.ScaledIdleTime(), time.IdleTime());
    popups.Update(GetKeyDown("Escape"));
}

double UiSystem::SecondsUntilDue() const
{
    // A picture that just changed may go on changing (a component animating
    // in its Update): look again next frame.
    if (pictureChanged || redrawRequested || !queued.empty()) {
        // Zero asks for a frame without waiting; otherwise the tweens alone decide.
        return 0.0;
    }
    return tweens.SecondsUntilDue(engine::Engine::Instance().GetTime().TimeScale());
}

// Draws the live scene directly, leaving the recorded parts, the epochs and the frame counters as
// they were.
void UiSystem::Render()
{
    if (renderer != nullptr) {
        Draw(*renderer);
    }
}

void UiSystem::RenderFrame()
{
    if (renderer == nullptr) {
        pictureChanged = false;
        return;
    }
    // Must come before the fit is compared below, so that a resized window is noticed in this same
    // frame.
    renderer->UpdateOutputSize();
    // Both parts are recorded at the same fit and clear colour, so the world's tells for both.
    const bool whole = redrawRequested || shownOn != renderer || !(renderer->Fit() == world.shown.Fit())
        || clearColor != world.shown.ClearColor();
    // Starts true for a whole redraw, so the picture is shown again even when both lists come out
    // identical, as after the window lost its contents.
    bool changed = whole;
    for (const auto& [part, layer] : { std::pair{ &world, engine::VisualLayer::World },
             std::pair{ &canvases, engine::VisualLayer::Ui } }) {
        if (whole || part->shownEpoch != engine::VisualEpoch::Now(layer)) {
            // Rerecord stands first on purpose: the other way round, a change in the world would
            // short-circuit the test and leave the canvases unrecorded.
            changed = Rerecord(*part, layer) || changed;
        } else {
#ifndef NDEBUG
            CheckUnchanged(*part, layer);
#endif
        }
    }
    pictureChanged = changed;
    if (!changed) {
        ++framesSkipped;
        return;
    }
    Show();
}

bool UiSystem::Rerecord(Part& part, engine::VisualLayer layer)
{
    // Taken before the layout pass: a frame whose layout moved something is
    // recorded again next time, until one changes nothing.
    part.shownEpoch = engine::VisualEpoch::Now(layer);
    Record(part.recorded, layer);
    if (part.recorded == part.shown) {
        return false;
    }
    // Swapping avoids copying the draws; the old picture's list becomes the buffer for the next
    // recording.
    part.recorded.Swap(part.shown);
    return true;
}

void UiSystem::Record(render::Renderer& target, engine::VisualLayer layer)
{
    // Recording uses the real renderer's fit, so the draws can be replayed on it as they are.
    target.Fit() = renderer->Fit();
    target.BeginFrame(clearColor);
    if (layer == engine::VisualLayer::World) {
        DrawWorld(target);
    } else {
        DrawCanvases(target);
    }
}

void UiSystem::Show()
{
    renderer->BeginFrame(clearColor);
    // The world goes first, so the canvases lie on top of it.
    world.shown.ReplayDraws(*renderer);
    canvases.shown.ReplayDraws(*renderer);
    renderer->EndFrame();
    // Remembering the renderer and clearing the request lets the next frame be skipped if nothing
    // changes.
    shownOn = renderer;
    redrawRequested = false;
    ++framesDrawn;
}

void UiSystem::CheckUnchanged(Part& part, engine::VisualLayer layer)
{
    // Read before recording, because the layout pass inside it can move the epoch.
    const std::uint64_t epoch = engine::VisualEpoch::Now(layer);
    Record(part.recorded, layer);
    if (part.recorded.ShowsSame(part.shown)) {
        return;
    }
    engine::Log::Error("UiSystem: picture changed without a visual change");
    // The new picture is put on screen before the assertion stops the program, so the unexpected
    // change can be seen.
    part.recorded.Swap(part.shown);
    part.shownEpoch = epoch;
    Show();
    assert(false && "UiSystem: picture changed without a visual change");
}

void UiSystem::Draw(render::Renderer& target)
{
    target.BeginFrame(clearColor);
    DrawWorld(target);
    DrawCanvases(target);
    target.EndFrame();
}

void UiSystem::DrawWorld(render::Renderer& target)
{
    // Without a main camera no sprites are drawn, and the canvases still are.
    if (const render::Camera* camera = render::Camera::Main()) {
        target.SetClip(std::nullopt);
        for (const render::SpriteRenderer* sprite : render::SpriteRenderer::InDrawingOrder()) {
            if (sprite->Object().IsActiveInHierarchy()) {
                sprite->Draw(target, *camera);
            }
        }
    }
}

void UiSystem::LayOut()
{
    // As with a part: taken before the pass, so a pass that moved something runs again.
    const std::uint64_t epoch = engine::VisualEpoch::Now(engine::VisualLayer::Layout);
    // If the epoch is 5 and the pass moves it to 6, 5 is stored and the next call lays out again.
    // Once a pass moves nothing, the numbers match and the work is skipped.
    if (epoch != laidOutAt) {
        laidOutAt = epoch;
        LayoutRebuilder::RebuildAll();
        return;
    }
#ifndef NDEBUG
    // Builds with assertions lay out even when nothing seems to have changed, to catch a change
    // that failed to move the epoch.
    LayoutRebuilder::RebuildAll();
    if (engine::VisualEpoch::Now(engine::VisualLayer::Layout) != epoch) {
        engine::Log::Error("UiSystem: layout changed without a visual change");
        assert(false && "UiSystem: layout changed without a visual change");
    }
#endif
}

void UiSystem::DrawCanvases(render::Renderer& target)
{
    // Layout runs before the walk, which reads each element's frame as it goes down.
    LayOut();
    // One vector serves all the canvases; each branch leaves it as it found it, so its storage is
    // reused.
    std::vector<RectTransform*> children;
    for (Canvas* canvas : Canvas::InDrawingOrder()) {
        RectTransform& root = RectTransform::Of(canvas->Object());
        DrawBranch(target, root, root.ScreenFrame(), 1.0f, std::nullopt, children);
    }
    // The last element may have left a mask's clip set; clearing it keeps that from cutting
    // whatever is drawn next.
    target.SetClip(std::nullopt);
}

} // namespace ui

namespace ui {

bool UiSystem::SaveScreenshot(const std::filesystem::path& path, int width, int height)
{
    if (width <= 0 || height <= 0) {
        return false;
    }
    // A temporary renderer takes the picture, so the screen's own renderer and its recorded parts
    // are not replaced.
    render::HeadlessRenderer image(width, height);
    Draw(image);
    return image.SavePng(path);
}

} // namespace ui
