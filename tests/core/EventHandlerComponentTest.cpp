// Scene components on the bus: local channel while enabled, the remote one
// only when asked for, nothing while disabled, nothing after destruction.
#include "core/EventHandlerComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Events.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"

namespace {

class Listener : public EventHandlerComponent {
public:
    // The journal belongs to the fixture and is held by reference, so it has to outlive every
    // listener in the scene.
    Listener(std::vector<std::string>& heard, bool remote)
        : EventHandlerComponent(remote)
        , heard(heard)
    {
    }

    void handleEvent(EventSender, int eventId, const std::any&) override
    {
        heard.push_back("local:" + std::to_string(eventId));
    }
    void handleRemoteEvent(EventSender, int eventId, const std::any&) override
    {
        heard.push_back("remote:" + std::to_string(eventId));
    }

private:
    std::vector<std::string>& heard;
};

// Keeps hearing while hidden, as a dialog that must not miss events does.
class StaysSubscribed : public Listener {
public:
    using Listener::Listener;

protected:
    // With an empty override, disabling leaves the subscription in place. Destruction still has to
    // end it, which the last test checks.
    void UnsubscribeFromBus() override { }
};

class EventHandlerComponentTest : public ::testing::Test {
protected:
    // Both channels are global to the process, so handlers left by an earlier test would otherwise
    // be called here too.
    void SetUp() override
    {
        Events::localEventHandlers.Clear();
        Events::remoteEventHandlers.Clear();
    }

    // One event goes out per channel, local first, so the expected journals read "local:21" before
    // "remote:102".
    void RaiseBoth()
    {
        Events::ariseHandlers(nullptr, Events::TURN_CHANGED);
        Events::ariseRemoteHandlers(nullptr, Events::O_UNDO);
    }

    // Declared before the driver, the journal is destroyed after it, while components still in the
    // scene hold references to it.
    std::vector<std::string> heard;
    engine::TestDriver driver;
};

TEST_F(EventHandlerComponentTest, RemoteChannelOnlyWhenAskedFor)
{
    struct Case {
        bool remote;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        { false, { "local:21" } },
        { true, { "local:21", "remote:102" } },
    };
    for (const auto& [remote, expected] : cases) {
        heard.clear();
        auto& object = engine::SceneObject::Create("Listener");
        object.AddComponent<Listener>(heard, remote);
        RaiseBoth();
        EXPECT_EQ(heard, expected) << remote;
        object.Destroy();
        // Destruction takes effect with a frame. Without one, the listener of the first case could
        // still be on the bus and add its lines to the second.
        driver.RunFrames(1);
    }
}

TEST_F(EventHandlerComponentTest, DisabledComponentHearsNeitherChannelUntilEnabledAgain)
{
    auto& object = engine::SceneObject::Create("Listener");
    auto& listener = object.AddComponent<Listener>(heard, true);
    // Two ways of switching off are tried in turn, the component's own flag and then its scene
    // object. The component is enabled again in between, so the second silence is due to the
    // object alone.
    listener.SetEnabled(false);
    RaiseBoth();
    listener.SetEnabled(true);
    object.SetActive(false);
    RaiseBoth();
    EXPECT_TRUE(heard.empty());
    object.SetActive(true);
    RaiseBoth();
    EXPECT_EQ(heard, (std::vector<std::string>{ "local:21", "remote:102" }));
    // Being enabled twice more must not pile up subscriptions; a single entry remains.
    EXPECT_EQ(Events::localEventHandlers.Count(), 1U);
}

TEST_F(EventHandlerComponentTest, DestroyedComponentLeavesTheBus)
{
    auto& object = engine::SceneObject::Create("Listener");
    object.AddComponent<Listener>(heard, true);
    auto& dialog = engine::SceneObject::Create("Dialog");
    dialog.AddComponent<StaysSubscribed>(heard, false);
    dialog.SetActive(false);
    RaiseBoth();
    // Both components hear the local event, the dialog although it is hidden. The one remote entry
    // comes from the listener that asked for that channel.
    EXPECT_EQ(heard, (std::vector<std::string>{ "local:21", "local:21", "remote:102" }));
    heard.clear();
    object.Destroy();
    dialog.Destroy();
    driver.RunFrames(1);
    EXPECT_TRUE(Events::localEventHandlers.IsEmpty());
    EXPECT_TRUE(Events::remoteEventHandlers.IsEmpty());
    RaiseBoth();
    EXPECT_TRUE(heard.empty());
}

} // namespace
