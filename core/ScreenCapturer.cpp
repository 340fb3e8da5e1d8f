// Developer screenshots.
#include "core/ScreenCapturer.h"

#include "core/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"

// Builds a numbered file name, saves the screen under it when Space goes down, and moves the
// number on.
std::string ScreenCapturer::NextShotName() const
{
    return SHOT_PREFIX + std::to_string(counter) + ".jpg";
}

bool ScreenCapturer::Capture()
{
    if (!ui::UiSystem::HasInstance()) {
        return false;
    }
    const auto path = engine::Engine::Instance().DataFolder() / NextShotName();
    const bool saved = ui::UiSystem::Instance().SaveScreenshot(
        path, ui::Screen::Width() * superSize, ui::Screen::Height() * superSize);
    if (!saved) {
        Logger::LogWarning("ScreenCapturer: cannot write " + path.string());
    }
    // Moves on after a failed save too: if shot 3 fails, the next try is shot 4. The early return
    // above keeps the number.
    ++counter;
    return saved;
}

void ScreenCapturer::Update()
{
    if (ui::Input::GetKeyDown("Space")) {
        Capture();
    }
}
