// The tween list and its per-frame step.
#include "platform/ui/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Engine.h"

namespace ui {

namespace {
// t is not clamped, so a value outside 0..1 extrapolates: from 0 to 10 at t = 1.1 gives 11.
float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

// The engine's frame in progress (or the last one, between frames); 0 without an engine.
std::uint64_t CurrentFrame()
{
    return engine::Engine::HasInstance() ? engine::Engine::Instance().GetTime().FrameCount() : 0;
}
} // namespace

// The tween must not be null. It waits in `added` until the next Update, so a callback that makes
// tweens never changes the list being stepped. Duplicates are not looked for: a tween added twice
// is stepped twice per Update.
TweenPtr Tweens::Add(TweenPtr tween)
{
    // Update compares this stamp with its own frame to decide whether the idle time counts for the
    // tween.
    tween->bornInFrame = CurrentFrame();
    added.push_back(tween);
    return tween;
}

// The setter is moved into the tween and called with each blended value, so it must not be empty
// and whatever it captures must outlive the tween.
TweenPtr Tweens::Float(float from, float to, double duration, std::function<void(float)> set)
{
    return Add(std::make_shared<Tween>(
        duration, [from, to, set = std::move(set)](float t) { set(Lerp(from, to, t)); }));
}

TweenPtr Tweens::Int(int from, int to, double duration, std::function<void(int)> set)
{
    // lround sends halves away from zero: 0 to 3 at t = 0.5 blends to 1.5 and shows 2.
    return Add(std::make_shared<Tween>(duration, [from, to, set = std::move(set)](float t) {
        set(static_cast<int>(std::lround(Lerp(static_cast<float>(from), static_cast<float>(to), t))));
    }));
}

TweenPtr Tweens::Vector(
    render::Vec2 from, render::Vec2 to, double duration, std::function<void(render::Vec2)> set)
{
    return Add(std::make_shared<Tween>(duration, [from, to, set = std::move(set)](float t) {
        set({ Lerp(from.x, to.x, t), Lerp(from.y, to.y, t) });
    }));
}

TweenPtr Tweens::Colour(
    render::Color from, render::Color to, double duration, std::function<void(render::Color)> set)
{
    return Add(std::make_shared<Tween>(duration, [from, to, set = std::move(set)](float t) {
        set({ Lerp(from.r, to.r, t), Lerp(from.g, to.g, t), Lerp(from.b, to.b, t), Lerp(from.a, to.a, t) });
    }));
}

TweenPtr Tweens::Timer(double duration, Tween::Callback onComplete)
{
    auto timer = Add(std::make_shared<Tween>(duration, Tween::Apply{}));
    if (onComplete) {
        timer->OnComplete(std::move(onComplete));
    }
    return timer;
}

void Tweens::Update(double scaledDelta, double realDelta, double scaledIdle, double realIdle)
{
    // Tweens made since the last step join before the loop; those made by callbacks during it stay
    // in `added` for the next call.
    active.insert(active.end(), added.begin(), added.end());
    added.clear();
    const std::uint64_t frame = CurrentFrame();
    // Index loop: callbacks may add tweens (to `added`) or kill others.
    for (std::size_t i = 0; i < active.size(); ++i) {
        // A copied pointer, because a callback may call SetCapacity and reallocate `active`, which
        // would leave a reference dangling.
        const TweenPtr tween = active[i];
        const bool real = tween->Clock() == TweenClock::Real;
        double delta = real ? realDelta : scaledDelta;
        // With a delta of 0.5 s of which 0.48 s was idle, a tween made earlier in this frame moves
        // by only 0.02 s. One made by a callback in the previous Update carries an older stamp and
        // gets the full delta. Frame 0 turns the correction off.
        if (frame != 0 && tween->bornInFrame == frame) {
            delta = std::max(0.0, delta - (real ? realIdle : scaledIdle));
        }
        tween->Step(delta);
    }
    // Finished and killed tweens leave only after the loop, since erasing inside it would shift
    // the indices. Until then they stay listed, which is why the lookups below test IsActive.
    std::erase_if(active, [](const TweenPtr& tween) { return !tween->IsActive(); });
}

// Takes the minimum over both lists, as tweens still in `added` also need the next step.
double Tweens::SecondsUntilDue(double timeScale) const
{
    double due = std::numeric_limits<double>::infinity();
    for (const auto* list : { &active, &added }) {
        for (const TweenPtr& tween : *list) {
            const double own = tween->SecondsUntilDue();
            if (tween->Clock() == TweenClock::Real) {
                due = std::min(due, own);
            } else if (timeScale > 0.0) {
                // Converts scaled seconds to real ones: 2 s left at a scale of 0.5 is 4 s of
                // waiting. At scale 0 the tween is passed over, which also avoids dividing by
                // zero.
                due = std::min(due, own / timeScale);
            }
        }
    }
    return due;
}

// Shared by the kill, pause and play calls. The count is of tweens the action ran on, not of those
// whose state changed.
template <class Match> int Tweens::ForEachMatching(Match match, const std::function<void(Tween&)>& action)
{
    int touched = 0;
    // Copies, because actions run callbacks that may start tweens.
    std::vector<TweenPtr> all = active;
    all.insert(all.end(), added.begin(), added.end());
    for (const TweenPtr& tween : all) {
        // Tested just before each action, so a tween killed by an earlier action's callback is
        // neither touched nor counted.
        if (tween->IsActive() && match(*tween)) {
            action(*tween);
            ++touched;
        }
    }
    return touched;
}

// The id is only viewed, so its characters must stay valid through any callbacks the kill runs.
int Tweens::Kill(std::string_view id, Completion completion)
{
    return ForEachMatching(
        [id](const Tween& t) { return t.Id() == id; }, [completion](Tween& t) { t.Kill(completion); });
}

// Compares addresses and never dereferences the target, so an object may pass itself while being
// destroyed.
int Tweens::KillTarget(const void* target, Completion completion)
{
    return ForEachMatching([target](const Tween& t) { return t.Target() == target; },
        [completion](Tween& t) { t.Kill(completion); });
}

// Tweens started by callbacks during this call are not in the copied list and keep running.
int Tweens::KillAll(Completion completion)
{
    return ForEachMatching([](const Tween&) { return true; }, [completion](Tween& t) { t.Kill(completion); });
}

int Tweens::Pause(std::string_view id)
{
    return ForEachMatching([id](const Tween& t) { return t.Id() == id; }, [](Tween& t) { t.Pause(); });
}

int Tweens::Play(std::string_view id)
{
    return ForEachMatching([id](const Tween& t) { return t.Id() == id; }, [](Tween& t) { t.Play(); });
}

// Looks in `added` too, so a tween counts from the moment it is made, before its first step.
bool Tweens::IsTweening(std::string_view id) const
{
    const auto matches = [id](const TweenPtr& t) { return t->IsActive() && t->Id() == id; };
    return std::any_of(active.begin(), active.end(), matches)
        || std::any_of(added.begin(), added.end(), matches);
}

bool Tweens::IsTweeningTarget(const void* target) const
{
    const auto matches = [target](const TweenPtr& t) { return t->IsActive() && t->Target() == target; };
    return std::any_of(active.begin(), active.end(), matches)
        || std::any_of(added.begin(), added.end(), matches);
}

std::size_t Tweens::ActiveCount() const
{
    std::size_t count = 0;
    for (const auto& list : { &active, &added }) {
        count += static_cast<std::size_t>(
            std::count_if(list->begin(), list->end(), [](const TweenPtr& t) { return t->IsActive(); }));
    }
    return count;
}

} // namespace ui
