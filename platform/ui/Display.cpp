// Window or headless screen, hooked into the engine's frame loop, and the
// window's place between runs.
#include "platform/ui/Display.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/render/sdl/SdlWindow.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/device/DeviceActions.h"

namespace ui {

namespace {

std::filesystem::path PlaceFile()
{
    return engine::Engine::Instance().DataFolder() / Display::PLACE_FILE;
}

// The place kept by the last run; none when there is no file or it does not read.
std::optional<render::SdlWindow::Place> LoadPlace()
{
    const auto path = PlaceFile();
    const auto text = engine::AtomicFile::Read(path);
    if (!text) {
        return std::nullopt;
    }
    try {
        const auto json = nlohmann::json::parse(*text);
        render::SdlWindow::Place place;
        place.rect = { json.at("x").get<int>(), json.at("y").get<int>(), json.at("width").get<int>(),
            json.at("height").get<int>() };
        place.maximized = json.value("maximized", false);
        return place;
    } catch (const nlohmann::json::exception& error) {
        engine::Log::Warning("Display: ignoring the window place in " + path.string() + ": " + error.what());
        return std::nullopt;
    }
}

void SavePlace(const render::SdlWindow::Place& place)
{
    const nlohmann::json json{ { "x", place.rect.x }, { "y", place.rect.y }, { "width", place.rect.width },
        { "height", place.rect.height }, { "maximized", place.maximized } };
    engine::AtomicFile::Write(PlaceFile(), json.dump());
}

} // namespace

std::unique_ptr<Display> Display::Open(DisplayMode mode)
{
    std::unique_ptr<Display> display(new Display());
    if (mode == DisplayMode::Window) {
        try {
            display->window = std::make_unique<render::SdlWindow>("Backgammon", LoadPlace());
            display->renderer = &display->window->GetRenderer();
            // Idle frames wait on the window's queue, so input ends the wait.
            engine::Engine::Instance().GetWaiter().SetEventQueue(
                &render::SdlWindow::WaitForEvent, &render::SdlWindow::Wake);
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
    if (window && engine::Engine::HasInstance()) {
        engine::Engine::Instance().GetWaiter().SetEventQueue({}, {});
        SavePlace(window->CurrentPlace());
    }
}

} // namespace ui
