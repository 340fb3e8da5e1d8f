// Weak handles read as gone once their target is destroyed, and only then.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"

namespace engine {
namespace {

// Label and Button form a two-level class tree, so that lookups and handles can be tried through a
// base type.
struct Label : Component { };
struct Button : Label { };

// One way for the watched child to live or die. The object and its component have separate flags
// because destroying a component leaves its object alive. The name becomes part of the test's
// name, so it has to be unique and made of letters, digits or underscores.
struct HandleCase {
    const char* name;
    std::function<void(SceneObject& parent, TestDriver&)> act;
    bool objectAlive;
    bool componentAlive;
};

class HandleTest : public ::testing::TestWithParam<HandleCase> { };

TEST_P(HandleTest, ReadsAsGoneOnlyAfterDestruction)
{
    TestDriver driver;
    auto& parent = SceneObject::Create("parent");
    auto& child = SceneObject::Create("child", &parent);
    Handle<SceneObject> object = &child;
    // The handle is typed by the base class but made from a Button, so each case also covers a
    // handle that was converted on creation.
    Handle<Label> label = &child.AddComponent<Button>();
    // Nothing may use parent or child after this call, since the case may have destroyed them; the
    // checks below go through the handles alone.
    GetParam().act(parent, driver);
    EXPECT_EQ(object.IsAlive(), GetParam().objectAlive);
    EXPECT_EQ(static_cast<bool>(label), GetParam().componentAlive);
    EXPECT_EQ(label.Get() != nullptr, GetParam().componentAlive);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandleTest,
    ::testing::Values(
        HandleCase{ "Untouched", [](SceneObject&, TestDriver& d) { d.RunFrames(1); }, true, true },
        HandleCase{ "Deactivated", [](SceneObject& p, TestDriver&) { p.SetActive(false); }, true, true },
        HandleCase{
            "ParentDestroyedBetweenFrames", [](SceneObject& p, TestDriver&) { p.Destroy(); }, false, false },
        HandleCase{ "ChildrenDestroyedDuringAFrameStayUntilItsEnd",
            [](SceneObject& p, TestDriver& d) {
                // Posting puts the call inside a frame, where destruction is put off. The probe,
                // later in the same frame, still counts the child and finds it marked, and the
                // handles read as gone once the frame is over.
                d.GetEngine().GetMainQueue().Post([&p] { p.DestroyChildren(); });
                d.GetEngine().GetSystems().Add(FramePhase::Late, "probe", [&p] {
                    EXPECT_EQ(p.ChildCount(), 1u);
                    EXPECT_TRUE(p.GetChild(0).IsBeingDestroyed());
                });
                d.RunFrames(1);
            },
            false, false },
        HandleCase{ "ChildrenDestroyedBetweenFrames",
            [](SceneObject& p, TestDriver&) {
                // With two siblings added there are three children to remove. Between frames they
                // go at once, so the count is 0 without running a frame.
                SceneObject::Create("second", &p);
                SceneObject::Create("third", &p);
                p.DestroyChildren();
                EXPECT_EQ(p.ChildCount(), 0u);
            },
            false, false },
        HandleCase{ "ComponentDestroyed",
            [](SceneObject& p, TestDriver& d) {
                // The lookup by Label finds the child's Button, the same component the handle
                // watches.
                p.GetChild(0).GetComponent<Label>()->Destroy();
                d.RunFrames(1);
            },
            true, false },
        HandleCase{ "SceneLoaded",
            [](SceneObject&, TestDriver& d) {
                d.Scenes().Register("MainScene", 1, nullptr);
                // Loading a scene destroys the objects already there by itself; no frame is run
                // here.
                d.Scenes().Load("MainScene");
            },
            false, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HandleTypesTest, TypedLookupAndUpcastsFollowTheClassTree)
{
    TestDriver driver;
    auto& object = SceneObject::Create("o");
    auto& button = object.AddComponent<Button>();
    EXPECT_EQ(object.GetComponent<Label>(), &button);
    EXPECT_EQ(object.GetComponent<Button>(), &button);
    EXPECT_EQ(SceneObject::Create("p").GetComponentInChildren<Label>(), nullptr);
    const Handle<Button> typed = &button;
    // A handle widens to a base type without a lookup and still gives the same address.
    const Handle<Component> base = typed;
    EXPECT_EQ(base.Get(), &button);
    EXPECT_EQ(Handle<Label>(), Handle<Label>(nullptr));
    EXPECT_FALSE(Handle<Label>().IsAlive());
}

TEST(HandleTypesTest, TypedLookupFollowsAddsAndDestroys)
{
    TestDriver driver;
    auto& object = SceneObject::Create("o");
    // Each lookup is asked twice: the second answer must match the first.
    const auto found = [&]() {
        Label* first = object.GetComponent<Label>();
        EXPECT_EQ(object.GetComponent<Label>(), first);
        return first;
    };
    EXPECT_EQ(found(), nullptr);
    auto& button = object.AddComponent<Button>();
    EXPECT_EQ(found(), &button);
    auto& label = object.AddComponent<Label>();
    // The Button was added first and is a Label too, so it stays the answer even though an exact
    // Label now exists.
    EXPECT_EQ(found(), &button);
    driver.GetEngine().GetMainQueue().Post([&] {
        button.Destroy();
        // Still there until the end of the frame.
        EXPECT_EQ(found(), &button);
    });
    // Render comes after the frame's destruction, so here the lookup already has to miss the
    // button.
    driver.GetEngine().GetSystems().Add(
        FramePhase::Render, "probe", [&] { EXPECT_EQ(object.GetComponent<Button>(), nullptr); });
    driver.RunFrames(1);
    // With the button gone the lookup moves on to the label. A remembered answer has to be dropped
    // on destruction, or this would return a dead component.
    EXPECT_EQ(found(), &label);
    label.Destroy();
    EXPECT_EQ(found(), nullptr);
}

} // namespace
} // namespace engine
