// One running animation: a value driven from 0 to 1 of its duration through an
// easing curve, after an optional delay, on the scaled or the real clock.
// Made by Tweens (which steps it); callers keep the shared pointer to pause,
// play, seek or kill it. A killed or finished tween stays readable.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/tween/Easing.h"

namespace ui {

enum class TweenClock { Scaled, Real };
enum class LoopType { Restart, Yoyo };
// Whether Kill and Complete run the completion callback.
enum class Completion { Skip, Run };

class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Apply = std::function<void(float progress)>;
    using Callback = std::function<void()>;

    Tween(double duration, Apply apply);

    Tween& SetDelay(double seconds);
    Tween& SetEase(Ease newEase);
    Tween& SetClock(TweenClock newClock);
    // count -1 loops for ever; a completion runs after the last loop.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    Tween& SetId(std::string newId);
    // Any address identifying what the tween animates, for Tweens::KillTarget.
    Tween& SetTarget(const void* newTarget);
    Tween& OnStart(Callback callback);
    Tween& OnUpdate(Callback callback);
    Tween& OnComplete(Callback callback);
    // Runs when the tween is killed before it finished (not after a normal end).
    Tween& OnKill(Callback callback);

    void Pause() { paused = true; }
    void Play() { paused = false; }
    // Moves to position seconds into the current loop (delay skipped) and shows it; playing goes on.
    void Goto(double position);
    // Jumps to the end value and stops.
    void Complete(Completion completion = Completion::Run);
    // Stops where it is; with Completion::Run it first jumps to the end and completes.
    void Kill(Completion completion = Completion::Skip);

    bool IsActive() const { return !ended; }
    bool IsPlaying() const { return !ended && !paused; }
    bool IsPaused() const { return paused; }
    bool IsComplete() const { return completed; }
    double Duration() const { return duration; }
    // Seconds into the current loop, not counting the delay.
    double Elapsed() const { return elapsed; }
    int CompletedLoops() const { return loopsDone; }
    const std::string& Id() const { return id; }
    const void* Target() const { return target; }
    TweenClock Clock() const { return clock; }

    // Advances by the clock's delta; called by Tweens.
    void Step(double delta);
    // Seconds of its clock until it next needs a step: 0 while it moves (or
    // is about to start), the delay or a timer's remaining time while it
    // waits with nothing to show, infinity when paused or over.
    double SecondsUntilDue() const;

private:
    friend class Tweens;

    void Show();
    void Finish(Completion completion);

    double duration;
    Apply apply;
    double delay = 0.0;
    double delayLeft = 0.0;
    double elapsed = 0.0;
    Ease ease = Ease::Linear;
    TweenClock clock = TweenClock::Scaled;
    int loops = 1;
    int loopsDone = 0;
    LoopType loopType = LoopType::Restart;
    std::string id;
    const void* target = nullptr;
    Callback onStart;
    Callback onUpdate;
    Callback onComplete;
    Callback onKill;
    // The frame Tweens took it in (0: outside any frame).
    std::uint64_t bornInFrame = 0;
    bool started = false;
    bool paused = false;
    bool ended = false;
    bool completed = false;
};

using TweenPtr = std::shared_ptr<Tween>;

} // namespace ui
