// Tween timing on a hand-stepped clock: delays, easing, callbacks, kill with
// and without completion, pause, seek, ids and the real clock.
#include "platform/ui/tween/Tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

// Drives a Tweens object by hand and checks the values and callbacks it produces at exact times.
// Each test owns its Tweens and advances it through Step, which hands Update one scaled and one
// real time difference per frame, so no real waiting is involved. Results arrive through lambdas
// that write to local variables by reference. Those change during Step, or at once when a test
// calls Goto, Complete or Kill with Completion::Run.
constexpr double FRAME = 0.1;

// Passing different values for scaled and real separates the two clocks; a scaled value of 0
// stands for stopped game time.
void Step(Tweens& tweens, int frames, double scaled = FRAME, double real = FRAME)
{
    for (int i = 0; i < frames; ++i) {
        tweens.Update(scaled, real);
    }
}

TEST(TweensTest, FloatTweenFollowsEasingAndEndsExactlyOnTarget)
{
    struct Case {
        Ease ease;
        float atHalf;
    };
    // Halfway through, linear gives 0.5 * 10 = 5, OutQuad (1 - 0.5 * 0.5) * 10 = 7.5 and InQuad
    // 0.5 * 0.5 * 10 = 2.5.
    for (const Case c :
        { Case{ Ease::Linear, 5.0f }, Case{ Ease::OutQuad, 7.5f }, Case{ Ease::InQuad, 2.5f } }) {
        Tweens tweens;
        float value = -1.0f;
        int completions = 0;
        tweens.Float(0.0f, 10.0f, 1.0, [&](float v) { value = v; })->SetEase(c.ease).OnComplete([&] {
            ++completions;
        });
        Step(tweens, 5);
        EXPECT_NEAR(value, c.atHalf, 1e-4) << static_cast<int>(c.ease);
        EXPECT_EQ(completions, 0);
        // Six frames and not five: ten additions of 0.1 come out just below 1.0 in a double. The
        // extra time must not push the value past 10.
        Step(tweens, 6);
        EXPECT_FLOAT_EQ(value, 10.0f);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(tweens.ActiveCount(), 0u);
    }
}

TEST(TweensTest, DelayHoldsTheStartAndUpdatesRunEachFrame)
{
    Tweens tweens;
    std::vector<int> shown;
    int updates = 0;
    int starts = 0;
    tweens.Int(0, 100, 0.5, [&](int v) { shown.push_back(v); })
        ->SetDelay(0.3)
        .OnStart([&] { ++starts; })
        .OnUpdate([&] { ++updates; });
    Step(tweens, 2);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(starts, 0);
    Step(tweens, 1); // 0.3 s: the delay is over, no time left for the tween
    Step(tweens, 5);
    EXPECT_EQ(starts, 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 100);
    // Compared with the number of values shown, so the test does not depend on whether the frame
    // that ends the delay already reports one.
    EXPECT_EQ(updates, static_cast<int>(shown.size()));
    // One frame before the end, 0.4 of 0.5 seconds have passed, which makes 80. Without SetEase a
    // tween is therefore linear.
    EXPECT_EQ(shown[shown.size() - 2], 80);
}

TEST(TweensTest, KillSkipsOrRunsTheCompletion)
{
    struct Case {
        Completion completion;
        float value;
        int completions;
        int kills;
    };
    // Skip leaves the value where three frames brought it, 3, and calls OnKill. Run jumps to the
    // target 10 and calls OnComplete instead, so one of the two callbacks runs, not both.
    for (const Case c : { Case{ Completion::Skip, 3.0f, 0, 1 }, Case{ Completion::Run, 10.0f, 1, 0 } }) {
        Tweens tweens;
        float value = 0;
        int completions = 0;
        int kills = 0;
        tweens.Float(0, 10, 1.0, [&](float v) { value = v; })
            ->SetId("light")
            .OnComplete([&] { ++completions; })
            .OnKill([&] { ++kills; });
        Step(tweens, 3);
        EXPECT_EQ(tweens.Kill("light", c.completion), 1);
        // Well past the tween's one second, to show that a killed tween neither moves nor calls
        // back again.
        Step(tweens, 20);
        EXPECT_NEAR(value, c.value, 1e-4);
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(kills, c.kills);
        EXPECT_FALSE(tweens.IsTweening("light"));
    }
}

TEST(TweensTest, PausePlayAndGotoKeepPlayingFromTheNewPosition)
{
    Tweens tweens;
    float value = 0;
    // Counts down from 75 to 0 in 75 seconds, so the value is the number of seconds left. The
    // handle is kept to control the tween later.
    auto tween = tweens.Float(75, 0, 75.0, [&](float v) { value = v; });
    Step(tweens, 10, 1.0, 1.0); // 10 s
    EXPECT_NEAR(value, 65.0f, 1e-3);
    tween->Pause();
    Step(tweens, 10, 1.0, 1.0);
    EXPECT_NEAR(value, 65.0f, 1e-3);
    tween->Play();
    // Takes effect at once, without an Update: 75 - 70 leaves 5. The two frames after it go on
    // from there to 3.
    tween->Goto(70.0);
    EXPECT_NEAR(value, 5.0f, 1e-3);
    EXPECT_DOUBLE_EQ(tween->Elapsed(), 70.0);
    Step(tweens, 2, 1.0, 1.0);
    EXPECT_NEAR(value, 3.0f, 1e-3);
    // Skip still moves the value to its end here, unlike Kill with Skip, which leaves it where it
    // was.
    tween->Complete(Completion::Skip);
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_FALSE(tween->IsActive());
}

TEST(TweensTest, RealClockTweensIgnoreTimeScale)
{
    Tweens tweens;
    float scaled = 0;
    float real = 0;
    tweens.Float(0, 1, 1.0, [&](float v) { scaled = v; });
    tweens.Float(0, 1, 1.0, [&](float v) { real = v; })->SetClock(TweenClock::Real);
    Step(tweens, 5, 0.0, FRAME); // game time stopped
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_NEAR(real, 0.5f, 1e-5);
}

TEST(TweensTest, KillTargetStopsOnlyThatTargetsTweensAndTimersComplete)
{
    Tweens tweens;
    int a = 0;
    int b = 0;
    bool timerDone = false;
    // The address serves as the target's identity, so the two tweens can be told apart although
    // they are otherwise alike.
    tweens.Int(0, 10, 1.0, [&](int v) { a = v; })->SetTarget(&a);
    tweens.Int(0, 10, 1.0, [&](int v) { b = v; })->SetTarget(&b);
    tweens.Timer(0.25, [&] { timerDone = true; });
    Step(tweens, 2);
    EXPECT_EQ(tweens.KillTarget(&a), 1);
    EXPECT_FALSE(tweens.IsTweeningTarget(&a));
    // Brings the time to 0.3 seconds, past the timer's 0.25.
    Step(tweens, 1);
    EXPECT_TRUE(timerDone);
    Step(tweens, 10);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 10);
}

TEST(TweensTest, YoyoLoopsComeBackAndCallbacksMayStartNewTweens)
{
    Tweens tweens;
    float value = 0;
    float chained = 0;
    // Two loops of 0.5 seconds: up to 1, then back to 0. The callback adds a tween while Update is
    // still running, so Update has to cope with that.
    tweens.Float(0, 1, 0.5, [&](float v) { value = v; })->SetLoops(2, LoopType::Yoyo).OnComplete([&] {
        tweens.Float(0, 2, 0.1, [&](float v) { chained = v; });
    });
    Step(tweens, 5);
    EXPECT_NEAR(value, 1.0f, 1e-5);
    Step(tweens, 5);
    EXPECT_NEAR(value, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(chained, 0.0f); // starts on the next frame
    Step(tweens, 2);
    EXPECT_FLOAT_EQ(chained, 2.0f);
}

TEST(TweensTest, AThrowingCallbackEndsOnlyThatCallback)
{
    Tweens tweens;
    float value = 0;
    // The exception must not leave Step, and the value must still reach its end although the
    // callback throws.
    tweens.Float(0, 1, 0.2, [&](float v) { value = v; })->OnUpdate([] { throw std::runtime_error("boom"); });
    Step(tweens, 3);
    EXPECT_FLOAT_EQ(value, 1.0f);
}

} // namespace
} // namespace ui
