// Pause accounting on the engine's real time, which runs on in the background.
#include "core/PauseTimeCalculator.h"

#include <string>

#include "core/Events.h"
#include "core/Logger.h"
#include "platform/engine/Time.h"

// Stamps the time on pause and, on resume, raises the difference. The stamp is cleared before the
// event goes out, so listeners see the app as not paused and a second resume in a row raises
// nothing.
void PauseTimeCalculator::OnAppPause(bool paused)
{
    Logger::Log(std::string("PTC: ") + (paused ? "True" : "False"));
    const double now = engine::Time::RealtimeSinceStartup();
    if (paused) {
        pauseTime = now;
        pauseDuration = 0.0;
        return;
    }
    if (pauseTime == 0.0) {
        return;
    }
    pauseDuration = now - pauseTime;
    pauseTime = 0.0;
    Events::ariseHandlers<Events::APP_RESUMED>(this, static_cast<float>(pauseDuration));
    Logger::Log("PTC: PauseDuration: " + std::to_string(pauseDuration));
}
