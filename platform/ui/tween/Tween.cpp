// Tween stepping, seeking and ending.
#include "platform/ui/tween/Tween.h"

#include <algorithm>
#include <limits>

#include "platform/engine/Log.h"

namespace ui {

namespace {
// Drives a tween by clock deltas: Step uses up the delay, runs onStart once, then turns elapsed
// time into eased progress for the apply function and counts loops until Finish ends it. Goto
// moves the position without running callbacks, while Complete and Kill end the tween early. Once
// it has ended, these four do nothing.
void RunCallback(const Tween::Callback& callback, const char* what)
{
    if (callback) {
        engine::RunGuarded(what, callback);
    }
}
} // namespace

Tween::Tween(double duration, Apply apply)
    : duration(std::max(0.0, duration))
    , apply(std::move(apply))
{
}

Tween& Tween::SetDelay(double seconds)
{
    // Setting the delay also starts the wait afresh.
    delay = std::max(0.0, seconds);
    delayLeft = delay;
    return *this;
}

Tween& Tween::SetEase(Ease newEase)
{
    ease = newEase;
    return *this;
}

Tween& Tween::SetClock(TweenClock newClock)
{
    clock = newClock;
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type)
{
    // Zero becomes one loop, because Step ends a tween only for a positive count and would run
    // zero for ever.
    loops = count == 0 ? 1 : count;
    loopType = type;
    return *this;
}

Tween& Tween::SetId(std::string newId)
{
    id = std::move(newId);
    return *this;
}

Tween& Tween::SetTarget(const void* newTarget)
{
    target = newTarget;
    return *this;
}

Tween& Tween::OnStart(Callback callback)
{
    onStart = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(Callback callback)
{
    onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(Callback callback)
{
    onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(Callback callback)
{
    onKill = std::move(callback);
    return *this;
}

void Tween::Show()
{
    if (!apply) {
        return;
    }
    // A zero duration shows the end value and avoids dividing by zero.
    float t = duration > 0.0 ? static_cast<float>(elapsed / duration) : 1.0f;
    if (loopType == LoopType::Yoyo && loopsDone % 2 == 1) {
        // Flipped before easing, so the way back retraces the same curve: 0.2 into the loop is
        // eased as 0.8.
        t = 1.0f - t;
    }
    const float progress = Easing::Apply(ease, t);
    engine::RunGuarded("Tween apply", [&] { apply(progress); });
}

void Tween::Step(double delta)
{
    if (ended || paused) {
        return;
    }
    // Keep the tween alive while its own callbacks run (they may drop the last outside reference).
    const auto self = shared_from_this();
    if (delayLeft > 0.0) {
        delayLeft -= delta;
        if (delayLeft > 0.0) {
            return;
        }
        // Time beyond the delay goes to the animation: with 0.2 left and a delta of 0.5, it starts
        // with 0.3.
        delta = -delayLeft;
        delayLeft = 0.0;
    }
    if (!started) {
        started = true;
        RunCallback(onStart, "Tween start");
    }
    elapsed += delta;
    // One large delta can finish several loops: with a duration of 1 and 2.5 elapsed, two loops
    // end here and 0.5 carries over. Each end is shown before loopsDone grows, since a yoyo's
    // direction depends on that count.
    while (elapsed >= duration && !ended) {
        const double over = elapsed - duration;
        elapsed = duration;
        Show();
        RunCallback(onUpdate, "Tween update");
        ++loopsDone;
        if (loops > 0 && loopsDone >= loops) {
            Finish(Completion::Run);
            return;
        }
        elapsed = duration > 0.0 ? over : 0.0;
        if (duration <= 0.0) {
            // A zero-length loop for ever would spin; one loop per step is enough.
            return;
        }
    }
    Show();
    RunCallback(onUpdate, "Tween update");
}

double Tween::SecondsUntilDue() const
{
    if (ended || paused) {
        return std::numeric_limits<double>::infinity();
    }
    if (delayLeft > 0.0) {
        return delayLeft;
    }
    // With something to apply or an update callback, each step matters, so it is due at once.
    if (!started || apply || onUpdate) {
        return 0.0;
    }
    // A timer shows nothing until its last loop ends.
    if (loops < 0) {
        return std::numeric_limits<double>::infinity();
    }
    // With 3 loops of 2 seconds, one done and 0.5 elapsed, 3.5 seconds remain.
    return std::max(0.0, (loops - loopsDone) * duration - elapsed);
}

void Tween::Goto(double position)
{
    if (ended) {
        return;
    }
    delayLeft = 0.0;
    // Completed loops are kept and no callback runs; at the full duration, the next Step finishes
    // the loop.
    elapsed = std::clamp(position, 0.0, duration);
    Show();
}

void Tween::Finish(Completion completion)
{
    // Set before the callback, which thus sees the tween as over and can call Kill or Complete
    // without effect.
    ended = true;
    completed = true;
    if (completion == Completion::Run) {
        RunCallback(onComplete, "Tween complete");
    }
}

void Tween::Complete(Completion completion)
{
    if (ended) {
        return;
    }
    const auto self = shared_from_this();
    elapsed = duration;
    if (loopType == LoopType::Yoyo && loops > 0) {
        // Makes Show use the last loop's direction: with 2 loops the count becomes 1, so the value
        // lands back at the start.
        loopsDone = loops - 1;
    }
    Show();
    Finish(completion);
}

void Tween::Kill(Completion completion)
{
    if (ended) {
        return;
    }
    const auto self = shared_from_this();
    // This way runs onComplete and not onKill.
    if (completion == Completion::Run) {
        Complete(Completion::Run);
        return;
    }
    ended = true;
    RunCallback(onKill, "Tween kill");
}

} // namespace ui
