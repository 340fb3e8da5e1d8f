// The roll of one side's dice: for a short while the dice slide in from their side of the table,
// spin and flicker through their faces, then settle on the numbers they show.
#pragma once

#include <string>

#include "platform/engine/Component.h"

class DiceRollAnimation : public engine::Component {
public:
    static constexpr double DURATION = 0.8;
    // Where the dice start, in world units from their place (towards their owner's edge).
    static constexpr float SLIDE = 1.6f;

    // Plays the clip of that name: "dice_roll_opponent" comes in from the top, any other from below.
    void Play(const std::string& clip);
    bool IsPlaying() const { return playing; }
    const std::string& Clip() const { return clip; }

protected:
    void Update() override;

private:
    void Pose(float progress);

    std::string clip;
    double elapsed = 0.0;
    bool playing = false;
};
