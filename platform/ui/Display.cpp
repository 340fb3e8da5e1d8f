// Window or headless screen, and the real-time frame loop around it.
#include "platform/ui/Display.h"

#include <chrono>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/render/sdl/SdlWindow.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/device/DeviceActions.h"

namespace ui {

namespace {
// A phone's screen at half the design size fits most desktops.
constexpr int WINDOW_WIDTH = 540;
constexpr int WINDOW_HEIGHT = 960;
// How often a backgrounded app looks for the window coming back.
constexpr auto BACKGROUND_POLL = std::chrono::milliseconds(50);
} // namespace

std::unique_ptr<Display> Display::Open(DisplayMode mode)
{
    std::unique_ptr<Display> display(new Display());
    if (mode == DisplayMode::Window) {
        try {
            display->window = std::make_unique<render::SdlWindow>("Backgammon", WINDOW_WIDTH, WINDOW_HEIGHT);
            display->renderer = &display->window->GetRenderer();
            // With a desktop to show it on, web addresses open in the browser.
            DeviceActions::SetLaunchingEnabled(true);
        } catch (const std::exception& error) {
            engine::Log::Warning(std::string("Display: no window, running headless: ") + error.what());
        }
    }
    if (display->renderer == nullptr) {
        display->headless = std::make_unique<render::HeadlessRenderer>();
        display->renderer = display->headless.get();
    }
    UiSystem& system = UiSystem::Install(*display->renderer);
    system.SetWindow(display->window.get());
    return display;
}

Display::~Display()
{
    if (UiSystem::HasInstance()) {
        UiSystem::Instance().SetWindow(nullptr);
        UiSystem::Instance().SetRenderer(nullptr);
    }
}

std::uint64_t Display::Run(
    engine::Engine& engine, const std::function<bool()>& keepRunning, std::uint64_t maxFrames)
{
    using Clock = std::chrono::steady_clock;
    std::uint64_t frames = 0;
    auto next = Clock::now();
    while (!engine.IsQuitRequested() && (maxFrames == 0 || frames < maxFrames)
        && (!keepRunning || keepRunning())) {
        if (engine.IsAppPaused()) {
            if (UiSystem::HasInstance()) {
                UiSystem::Instance().PumpWindow();
            }
            std::this_thread::sleep_for(BACKGROUND_POLL);
            next = Clock::now();
            continue;
        }
        engine.Step();
        ++frames;
        next += std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / engine.GetTime().TargetFrameRate()));
        const auto now = Clock::now();
        if (next < now) {
            next = now;
        }
        std::this_thread::sleep_until(next);
    }
    return frames;
}

} // namespace ui
