// The splash scene's buttons.
#include "core/References.h"

#include "core/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/ui/device/DeviceActions.h"

// Handles two dialog buttons, each depending on a setting supplied from outside. An empty address
// is logged and does not stop the quit request.
void References::ExitGame(bool openAppUrl)
{
    if (openAppUrl) {
        if (appUrl.empty()) {
            Logger::LogWarning("References: no web page address set");
        } else {
            ui::DeviceActions::OpenUrl(appUrl);
        }
    }
    engine::Engine::Instance().RequestQuit();
}

void References::InitializeAgain()
{
    // Calling an empty std::function would throw, so an unset one is logged instead.
    if (splashScreenInitialize) {
        splashScreenInitialize();
    } else {
        Logger::LogWarning("References: no start-up sequence to run");
    }
}
