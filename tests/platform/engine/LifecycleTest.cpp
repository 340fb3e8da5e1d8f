// Order of component lifecycle calls: creation, run-time additions,
// deactivation of parents, destruction and app pauses.
#include <gtest/gtest.h>

#include <functional>

#include "Recorder.h"
#include "platform/engine/TestDriver.h"

namespace engine {
namespace {

using testing::Journal;
using testing::Recorder;

// One scene, one action and the complete journal it should leave. The lists are compared whole, so
// an extra call fails a case just as a missing one does. Entries that begin with "--" are written
// by the action itself, to show which calls came before a point and which after.
struct LifecycleCase {
    const char* name;
    // Acts on a fresh engine, after clearing the journal once the scene is set up.
    std::function<void(TestDriver&, Journal&)> setUp;
    std::function<void(TestDriver&, Journal&)> act;
    Journal expected;
};

class LifecycleTest : public ::testing::TestWithParam<LifecycleCase> { };

TEST_P(LifecycleTest, CallsComeInOrder)
{
    Journal journal; // outlives the driver, whose shutdown still writes to it
    TestDriver driver;
    GetParam().setUp(driver, journal);
    // Drops the calls made while the scene was set up, so expected lists hold only what the action
    // caused.
    journal.clear();
    GetParam().act(driver, journal);
    EXPECT_EQ(journal, GetParam().expected);
}

// Runs no frame, so the components are awake and enabled but not started. Cases built on it find
// the starts in their own journal.
void TwoComponents(TestDriver&, Journal& journal)
{
    auto& object = SceneObject::Create("a");
    object.AddComponent<Recorder>(journal, "a1");
    object.AddComponent<Recorder>(journal, "a2");
}

// Runs one frame, so start and the first update are already over and cleared away before the
// action begins.
void ParentAndChild(TestDriver& driver, Journal& journal)
{
    auto& parent = SceneObject::Create("parent");
    parent.AddComponent<Recorder>(journal, "p");
    SceneObject::Create("child", &parent).AddComponent<Recorder>(journal, "c");
    driver.RunFrames(1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LifecycleTest,
    ::testing::Values(
        LifecycleCase{ "AddingWakesAndEnablesAtOnceThenStartsBeforeFirstUpdate", [](TestDriver&, Journal&) {},
            [](TestDriver& driver, Journal& journal) {
                TwoComponents(driver, journal);
                journal.push_back("-- frame");
                // Two frames run but each component has one update in the list: the journal takes
                // the first update only. A count of updates has to come from the recorder's
                // updates field instead.
                driver.RunFrames(2);
            },
            { "a1:wake", "a1:enable", "a2:wake", "a2:enable", "-- frame", "a1:start", "a2:start", "a1:update",
                "a2:update" } },
        LifecycleCase{ "ComponentAddedDuringAFrameStartsNextFrame", TwoComponents,
            [](TestDriver& driver, Journal& journal) {
                driver.RunFrames(1);
                journal.push_back("-- added");
                auto& queue = driver.GetEngine().GetMainQueue();
                // Posting makes the addition happen inside a frame. Wake and enable follow at
                // once, and the second frame gives a3 time to start and update before the journal
                // is compared.
                queue.Post([&journal] { SceneObject::Find("a")->AddComponent<Recorder>(journal, "a3"); });
                driver.RunFrames(2);
            },
            { "a1:start", "a2:start", "a1:update", "a2:update", "-- added", "a3:wake", "a3:enable",
                "a3:start", "a3:update" } },
        LifecycleCase{ "DeactivatingAParentDisablesTheTreeAndReactivatingEnablesIt", ParentAndChild,
            [](TestDriver& driver, Journal& journal) {
                auto* parent = SceneObject::Find("parent");
                // The calls come parent first, both when switching off and when switching back on.
                // Neither wake nor start is repeated on the way back, as those belong to a
                // component's first activation.
                parent->SetActive(false);
                driver.RunFrames(1);
                journal.push_back("-- back");
                parent->SetActive(true);
            },
            { "p:disable", "c:disable", "-- back", "p:enable", "c:enable" } },
        LifecycleCase{ "ObjectCreatedInactiveWakesWhenFirstActivated", [](TestDriver&, Journal&) {},
            [](TestDriver& driver, Journal& journal) {
                auto& parent = SceneObject::Create("parent");
                // This has to come before the child is made. Under an active parent, c would wake
                // as soon as it was added, and the journal would not begin with the mark.
                parent.SetActive(false);
                SceneObject::Create("child", &parent).AddComponent<Recorder>(journal, "c");
                driver.RunFrames(1);
                journal.push_back("-- activate");
                parent.SetActive(true);
                driver.RunFrames(1);
            },
            { "-- activate", "c:wake", "c:enable", "c:start", "c:update" } },
        LifecycleCase{ "DestroyDisablesThenDestroysTheTreeAtTheEndOfTheFrame", ParentAndChild,
            [](TestDriver& driver, Journal& journal) {
                driver.GetEngine().GetMainQueue().Post([&journal] {
                    SceneObject::Find("parent")->Destroy();
                    // Lookups stop finding the tree as soon as Destroy is called, even though none
                    // of its components has been told yet; hence the 0, which is the comparison's
                    // false turned into a number. At the end of the frame the whole tree is
                    // disabled first and only then destroyed, parent before child in both rounds.
                    journal.push_back(
                        "-- still here: " + std::to_string(SceneObject::Find("parent/child") != nullptr));
                });
                driver.RunFrames(1);
            },
            { "-- still here: 0", "p:disable", "c:disable", "p:destroy", "c:destroy" } },
        LifecycleCase{ "DisablingOneComponentLeavesTheOthers", TwoComponents,
            [](TestDriver& driver, Journal&) {
                driver.RunFrames(1);
                SceneObject::Find("a")->GetComponent<Recorder>()->SetEnabled(false);
                // Repeated on purpose: disabling what is already disabled makes no second call, so
                // the list has one a1:disable. The lookup returns a1, the first one added, and a2
                // is left alone.
                SceneObject::Find("a")->GetComponent<Recorder>()->SetEnabled(false);
            },
            { "a1:start", "a2:start", "a1:update", "a2:update", "a1:disable" } },
        LifecycleCase{ "BackgroundPausesAndResumesEnabledComponents", ParentAndChild,
            [](TestDriver& driver, Journal&) {
                // Switched off first, c gets neither pause nor resume. The "c:disable" entry comes
                // from this line and not from going to the background.
                SceneObject::Find("parent/child")->SetActive(false);
                driver.Background(30.0);
            },
            { "c:disable", "p:pause", "p:resume" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LifecycleErrorsTest, AThrowingUpdateIsLoggedAndTheFrameGoesOn)
{
    // Sits ahead of the recorder on the same object, so each frame meets the exception before it
    // reaches the recorder's update. Three updates in three frames show that the pass goes on each
    // time.
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("bad update"); }
    };
    Journal journal; // outlives the driver, whose shutdown still writes to it
    TestDriver driver;
    auto& object = SceneObject::Create("x");
    object.AddComponent<Thrower>();
    auto& after = object.AddComponent<Recorder>(journal, "after");
    driver.RunFrames(3);
    EXPECT_EQ(after.updates, 3);
}

TEST(PhysicsStepTest, StepsFollowGameTimeAtAFixedStep)
{
    Journal journal; // outlives the driver, whose shutdown still writes to it
    TestDriver driver;
    auto& recorder = SceneObject::Create("x").AddComponent<Recorder>(journal, "r");
    driver.RunFor(1.0);
    // 50 steps per second; the first frame's step comes after the component started.
    EXPECT_NEAR(recorder.physicsSteps, 50, 1);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST(LifecycleTeardownTest, ObjectsMadeByDestroyHandlersUnderTheDyingTreeGoWithIt)
{
    Journal journal;
    TestDriver driver;
    // Makes new objects while its own object is being destroyed, in two ways: one created straight
    // under the dying object, and one created at the top and then moved there.
    struct Spawner : Component {
        Journal* journal = nullptr;
        void OnDestroy() override
        {
            auto& late = SceneObject::Create("late", &Object());
            late.AddComponent<Recorder>(*journal, "late");
            SceneObject::Create("elsewhere").SetParent(&Object());
        }
    };
    auto& parent = SceneObject::Create("parent");
    // Set before Destroy, because OnDestroy uses the pointer unchecked.
    parent.AddComponent<Spawner>().journal = &journal;
    parent.Destroy();
    driver.RunFrames(1);
    // The recorder under the dying tree was never woken, so it has nothing to report, not even a
    // destroy. The frame run just before gives a component left over by mistake the chance to show
    // itself.
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(SceneObject::Find("late"), nullptr);
    // The move under a dying parent does not take effect: this object lives on and is still found
    // by its plain name.
    ASSERT_NE(SceneObject::Find("elsewhere"), nullptr);
    EXPECT_EQ(driver.GetEngine().ComponentCount(), 0u);
}

} // namespace
} // namespace engine
