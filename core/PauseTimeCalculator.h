// Component of the persistent object that measures how long the app was in the
// background and raises APP_RESUMED with that many seconds when it comes back
// (the account sends the player back to the splash scene after a long pause).
#pragma once

#include "platform/engine/Component.h"

class PauseTimeCalculator : public engine::Component {
public:
    // Real time since start-up when the app last went to the background; 0 when not paused.
    static inline double pauseTime = 0.0;
    // Seconds of the last pause.
    static inline double pauseDuration = 0.0;

protected:
    void OnAppPause(bool paused) override;
};
