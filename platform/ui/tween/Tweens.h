// The tween runner: makes float, integer, vector, colour and timer tweens,
// steps them every frame on the scaled or the real clock, and finds them by id
// or target to pause, play or kill. Tweens made during a step start the next.
//
//     auto coins = tweens.Int(0, 250, 1.0, [&](int v) { label.SetText(std::to_string(v)); });
//     coins->SetDelay(0.5).SetEase(ui::Ease::OutQuad).OnComplete([&] { done = true; });
//     tweens.Kill("dice", ui::Completion::Skip);
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Geometry.h"
#include "platform/ui/tween/Tween.h"

namespace ui {

class Tweens {
public:
    TweenPtr Float(float from, float to, double duration, std::function<void(float)> set);
    // Shows whole numbers, rounded to nearest.
    TweenPtr Int(int from, int to, double duration, std::function<void(int)> set);
    TweenPtr Vector(
        render::Vec2 from, render::Vec2 to, double duration, std::function<void(render::Vec2)> set);
    TweenPtr Colour(
        render::Color from, render::Color to, double duration, std::function<void(render::Color)> set);
    // Nothing to animate: a wait with callbacks.
    TweenPtr Timer(double duration, Tween::Callback onComplete = {});
    // Any tween built by the caller.
    TweenPtr Add(TweenPtr tween);

    // One frame: scaled tweens move by scaledDelta, real-clock ones by
    // realDelta. The idle parts are how much of each the loop slept before
    // the frame: a tween made during this frame did not exist then and skips them.
    void Update(double scaledDelta, double realDelta, double scaledIdle = 0.0, double realIdle = 0.0);
    // Real seconds after the last step until a tween needs the next one: 0
    // while one moves, infinity when none waits. Scaled tweens wait longer
    // under a small time scale and for ever at 0.
    double SecondsUntilDue(double timeScale) const;

    // Each returns how many tweens it touched.
    int Kill(std::string_view id, Completion completion = Completion::Skip);
    int KillTarget(const void* target, Completion completion = Completion::Skip);
    int KillAll(Completion completion = Completion::Skip);
    int Pause(std::string_view id);
    int Play(std::string_view id);
    bool IsTweening(std::string_view id) const;
    bool IsTweeningTarget(const void* target) const;
    std::size_t ActiveCount() const;

    // Pre-sizing for a known number of tweens; sizes grow on their own anyway.
    void SetCapacity(std::size_t tweens) { active.reserve(tweens); }

private:
    template <class Match> int ForEachMatching(Match match, const std::function<void(Tween&)>& action);

    std::vector<TweenPtr> active;
    std::vector<TweenPtr> added;
};

} // namespace ui
