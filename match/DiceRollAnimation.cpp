// The dice tumble.
#include "match/DiceRollAnimation.h"

#include <cmath>

#include "match/Dices.h"
#include "platform/engine/Time.h"
#include "platform/render/world/Transform.h"
#include "platform/ui/tween/Easing.h"

namespace {

// Plays a side's dice tumble. Play stores the clip name and restarts the clock, Update advances it
// while the roll runs, and Pose turns a progress from 0 to 1 into position, spin and face. The
// bodies and faces belong to the Dices component on the parent object; without one only the slide
// plays.
Dices* Owner(const engine::Component& animation)
{
    engine::SceneObject* const parent = animation.Object().Parent();
    return parent != nullptr ? parent->GetComponent<Dices>() : nullptr;
}

} // namespace

void DiceRollAnimation::Play(const std::string& name)
{
    clip = name;
    elapsed = 0.0;
    playing = true;
    // Poses the start at once, so the dice do not stay at their resting place until the next
    // Update.
    Pose(0.0f);
}

void DiceRollAnimation::Update()
{
    if (!playing) {
        return;
    }
    elapsed += engine::Time::DeltaTime();
    if (elapsed >= DURATION) {
        playing = false;
        Pose(1.0f);
        return;
    }
    Pose(static_cast<float>(elapsed / DURATION));
}

void DiceRollAnimation::Pose(float progress)
{
    const float settled = ui::Easing::Apply(ui::Ease::OutCubic, progress);
    const float from = clip == "dice_roll_opponent" ? SLIDE : -SLIDE;
    render::Transform::Of(Object()).SetLocalPosition({ 0.0f, from * (1.0f - settled), 0.0f });
    Dices* const dices = Owner(*this);
    if (dices == nullptr) {
        return;
    }
    const bool done = progress >= 1.0f;
    // Three turns that slow to a stop, and a face that changes every tenth of the roll.
    const float spin = done ? 0.0f : 1080.0f * (1.0f - settled);
    const int flicker = static_cast<int>(progress * 10.0f);
    for (const Dices::Die die : { Dices::Die::Primary, Dices::Die::Secondary }) {
        if (engine::SceneObject* body = dices->Body(die)) {
            render::Transform::Of(*body).SetLocalRotation(die == Dices::Die::Primary ? spin : -spin);
        }
        const int shown = dices->Number(die);
        // ShowFace leaves the stored number alone, so the last pose can settle on it. A primary 4
        // at progress 0.35 flickers to (4 + 3) % 6 + 1 = 2; the secondary is shifted by 3 so that
        // equal dice differ.
        dices->ShowFace(die, done ? shown : (shown + flicker + (die == Dices::Die::Primary ? 0 : 3)) % 6 + 1);
    }
}
