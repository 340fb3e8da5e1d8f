// A developer aid: each press of the Space key saves a picture of the screen,
// backgammon_shot_1.jpg, backgammon_shot_2.jpg and so on, into the data
// folder, at superSize times the screen's resolution.
#pragma once

#include <string>

#include "platform/engine/Component.h"

class ScreenCapturer : public engine::Component {
public:
    static constexpr const char* SHOT_PREFIX = "backgammon_shot_";

    int superSize = 1;
    // The number of the next shot.
    int counter = 1;

    std::string NextShotName() const;
    // Saves the next shot now; false when it could not be written.
    bool Capture();

protected:
    void Update() override;
};
