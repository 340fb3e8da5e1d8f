// The event bus: id values, dispatch order and snapshots, nested raises,
// exceptions, and the pinned data type of each id.
#include "core/Events.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/EventSubscription.h"

namespace {

class EventsTest : public ::testing::Test {
protected:
    // The channels are shared by the whole process, so each test starts by emptying them.
    void SetUp() override
    {
        Events::localEventHandlers.Clear();
        Events::remoteEventHandlers.Clear();
    }
    // Clearing again afterwards matters because handlers point at the fixture and at locals of the
    // test body, which are gone once it ends.
    void TearDown() override { SetUp(); }

    // A handler that records "<name>:<id>" into the shared journal.
    EventHandler Recorder(const std::string& name)
    {
        // The address of the stored name serves as the handler's target, so two recorders differ
        // even under the same name. The deque is essential: growing at the end leaves its elements
        // where they are, whereas a vector could move them and break both the identity and the
        // captured reference.
        const auto& stored = names.emplace_back(name);
        return EventHandler(&stored, this, [this, &stored](EventSender, int id, const std::any&) {
            journal.push_back(stored + ":" + std::to_string(id));
        });
    }

    std::deque<std::string> names;
    std::vector<std::string> journal;
};

TEST(EventIdsTest, ValuesAreFixedIncludingReservedOnes)
{
    // The table samples ids from along the whole range, some of them next to reserved numbers,
    // where an entry added or dropped would shift those that follow.
    const std::vector<std::pair<int, int>> cases = {
        { Events::DICE_ROLL_STARTED, 1 },
        { Events::NEW_MOVE, 3 },
        { Events::DOUBLE_CLICKED, 9 },
        { Events::GAME_DESTROYED, 10 },
        { Events::CHECKER_TRANSPORTED, 12 },
        { Events::RESERVED_24, 24 },
        { Events::RESERVED_25, 25 },
        { Events::AUTO_DETECT_MOVE_ERROR, 26 },
        { Events::CHECKER_LONGCLICK_RESPONSE, 28 },
        { Events::BACKGAMMOM_ITEM_SELECTED, 51 },
        { Events::GAME_RESULT, 53 },
        { Events::GAME_RESTORED, 61 },
        { Events::CONSUME_TIME_USER_PANEL, 70 },
        { Events::LOBBY_READY, 72 },
        { Events::APPLE_LOGIN_ERROR, 84 },
        { Events::O_DICE_ROLLED, 97 },
        { Events::O_PROFILE_UPDATED, 104 },
    };
    for (const auto& [id, expected] : cases) {
        EXPECT_EQ(id, expected);
    }
}

TEST_F(EventsTest, HandlersRunInOrderOfSubscription)
{
    Events::localEventHandlers.Add(Recorder("a"));
    Events::localEventHandlers.Add(Recorder("b"));
    Events::localEventHandlers.Add(Recorder("c"));
    Events::ariseHandlers(nullptr, Events::TURN_CHANGED);
    EXPECT_EQ(journal, (std::vector<std::string>{ "a:21", "b:21", "c:21" }));
}

// Subscribing does not filter duplicates, so every Add needs a Remove of its own.
TEST_F(EventsTest, TwiceSubscribedHandlerRunsTwiceAndOneRemoveLeavesOne)
{
    const auto handler = Recorder("a");
    Events::localEventHandlers.Add(handler);
    Events::localEventHandlers.Add(handler);
    Events::ariseHandlers(nullptr, Events::TURN_CHANGED);
    EXPECT_EQ(journal.size(), 2U);
    Events::localEventHandlers.Remove(handler);
    journal.clear();
    Events::ariseHandlers(nullptr, Events::TURN_CHANGED);
    EXPECT_EQ(journal.size(), 1U);
}

TEST_F(EventsTest, RemoveTakesTheLastEqualEntryAndIgnoresUnknownHandlers)
{
    const auto a = Recorder("a");
    const auto b = Recorder("b");
    Events::localEventHandlers.Add(a);
    Events::localEventHandlers.Add(b);
    Events::localEventHandlers.Add(a);
    Events::localEventHandlers.Remove(a);
    // A fresh recorder has an address of its own and equals no entry, so the list stays as it is.
    Events::localEventHandlers.Remove(Recorder("never added"));
    Events::ariseHandlers(nullptr, Events::TURN_CHANGED);
    // From a, b, a the last entry was taken. Had the first one gone, the journal would read b, a.
    EXPECT_EQ(journal, (std::vector<std::string>{ "a:21", "b:21" }));
}

TEST_F(EventsTest, HandlersAreEqualByTargetAndMethodOnly)
{
    struct Listener {
        void handleEvent(EventSender, int, const std::any&) { }
        void handleRemoteEvent(EventSender, int, const std::any&) { }
    };
    Listener one;
    Listener two;
    // Two handlers built separately for the same object and method are equal, which lets a
    // subscriber remove itself with a newly made handler instead of keeping the first one.
    EXPECT_EQ(EventHandler::Of<&Listener::handleEvent>(&one), EventHandler::Of<&Listener::handleEvent>(&one));
    EXPECT_FALSE(
        EventHandler::Of<&Listener::handleEvent>(&one) == EventHandler::Of<&Listener::handleEvent>(&two));
    EXPECT_FALSE(EventHandler::Of<&Listener::handleEvent>(&one)
        == EventHandler::Of<&Listener::handleRemoteEvent>(&one));
}

// A raise works on the list as it stood at its start, so removal takes effect from the next raise
// on.
TEST_F(EventsTest, HandlerRemovedDuringDispatchStillGetsThatEventOnly)
{
    const auto b = Recorder("b");
    // The pair of this and the journal's address is simply an identity; the function body takes no
    // part in comparisons.
    Events::localEventHandlers.Add(EventHandler(
        this, &journal, [&](EventSender, int, const std::any&) { Events::localEventHandlers.Remove(b); }));
    Events::localEventHandlers.Add(b);
    Events::ariseHandlers(nullptr, Events::TURN_CHANGED);
    Events::ariseHandlers(nullptr, Events::ROLL_CLICKED);
    EXPECT_EQ(journal, (std::vector<std::string>{ "b:21" }));
}

TEST_F(EventsTest, HandlerAddedDuringDispatchFirstHearsTheNextRaise)
{
    const auto c = Recorder("c");
    bool added = false;
    Events::localEventHandlers.Add(EventHandler(this, &journal, [&](EventSender, int, const std::any&) {
        // The flag keeps the second raise from adding another entry for c.
        if (!added) {
            added = true;
            Events::localEventHandlers.Add(c);
        }
    }));
    Events::ariseHandlers(nullptr, Events::TURN_CHANGED);
    Events::ariseHandlers(nullptr, Events::ROLL_CLICKED);
    // Nothing is recorded for 21, because c joined during that dispatch; 8 is the first raise it
    // hears.
    EXPECT_EQ(journal, (std::vector<std::string>{ "c:8" }));
}

TEST_F(EventsTest, NestedRaiseRunsDepthFirst)
{
    Events::localEventHandlers.Add(
        EventHandler(this, &journal, [&](EventSender sender, int id, const std::any& data) {
            journal.push_back("relay:" + std::to_string(id));
            // The relay hears the nested event as well. Without this condition it would raise
            // again on every call and recurse without end.
            if (id == Events::BASE_POPUP_ANIMATION_EVENT) {
                Events::ariseHandlers(sender, Events::ANIMATION_EVENT, data);
            }
        }));
    Events::localEventHandlers.Add(Recorder("after"));
    Events::ariseHandlers<Events::BASE_POPUP_ANIMATION_EVENT>(nullptr, 1);
    // The inner raise reaches all handlers before the outer one moves on, so "after" hears 35
    // ahead of 34.
    EXPECT_EQ(journal, (std::vector<std::string>{ "relay:34", "relay:35", "after:35", "after:34" }));
}

TEST_F(EventsTest, ThrowingHandlerStopsDispatchAndReachesTheRaiser)
{
    Events::localEventHandlers.Add(Recorder("before"));
    Events::localEventHandlers.Add(EventHandler(this, &journal,
        [](EventSender, int, const std::any&) { throw std::runtime_error("handler failed"); }));
    Events::localEventHandlers.Add(Recorder("after"));
    EXPECT_THROW(Events::ariseHandlers(nullptr, Events::TURN_CHANGED), std::runtime_error);
    // The bus does not swallow the exception: handlers that already ran keep their effect, and
    // later ones miss the event.
    EXPECT_EQ(journal, (std::vector<std::string>{ "before:21" }));
}

TEST_F(EventsTest, IdOutsideTheTableReachesEveryHandler)
{
    int reacted = 0;
    Events::localEventHandlers.Add(Recorder("a"));
    Events::localEventHandlers.Add(EventHandler(this, &journal, [&](EventSender, int id, const std::any&) {
        // The negated id -9 has no entry in the type table and is passed on to all handlers, each
        // of which decides for itself whether to react.
        if (id == -Events::DOUBLE_CLICKED) {
            ++reacted;
        }
    }));
    Events::ariseHandlers(nullptr, -Events::DOUBLE_CLICKED);
    EXPECT_EQ(journal, (std::vector<std::string>{ "a:-9" }));
    EXPECT_EQ(reacted, 1);
}

TEST_F(EventsTest, ChannelsAreSeparate)
{
    Events::localEventHandlers.Add(Recorder("local"));
    Events::remoteEventHandlers.Add(Recorder("remote"));
    Events::ariseRemoteHandlers(nullptr, Events::O_UNDO);
    Events::ariseHandlers(nullptr, Events::UNDO_CLICKED);
    // The journal follows the order of the two raises, and neither recorder sees the other
    // channel's event.
    EXPECT_EQ(journal, (std::vector<std::string>{ "remote:102", "local:6" }));
}

TEST_F(EventsTest, DataOfTheWrongTypeIsRefusedBeforeAnyHandlerRuns)
{
    Events::localEventHandlers.Add(Recorder("a"));
    Events::remoteEventHandlers.Add(Recorder("r"));
    // The type has to match exactly, with no conversion: a string literal in std::any is held as
    // const char*, and an array of two ints is not one of four. TURN_CHANGED, raised without data
    // elsewhere, refuses a value.
    const std::vector<std::pair<int, std::any>> wrong = {
        { Events::LEVEL_UP, std::any(std::int64_t{ 2 }) },
        { Events::O_DOUBLE_OFFERED, std::any(5) },
        { Events::SETTINGS_CHANGED, std::any("sets-music") },
        { Events::APP_RESUMED, std::any(1.5) },
        { Events::TURN_CHANGED, std::any(true) },
        { Events::DICE_ROLLED, std::any(std::array<int, 2>{ 1, 2 }) },
        { Events::NEW_MOVE, std::any(1) },
    };
    for (const auto& [id, data] : wrong) {
        EXPECT_THROW(Events::ariseHandlers(nullptr, id, data), std::invalid_argument) << id;
    }
    // The same id and data were refused on the local channel too, so the check goes by id and not
    // by channel.
    EXPECT_THROW(
        Events::ariseRemoteHandlers(nullptr, Events::O_DOUBLE_OFFERED, std::any(5)), std::invalid_argument);
    // The check precedes the dispatch, so a refused event is not delivered to some of the handlers
    // and withheld from others.
    EXPECT_TRUE(journal.empty());
}

TEST_F(EventsTest, PinnedDataReachesTheHandlerIntact)
{
    std::string key;
    std::array<int, 4> dice{};
    std::int64_t offeredAt = 0;
    Events::localEventHandlers.Add(EventHandler(this, &key, [&](EventSender, int id, const std::any& data) {
        if (id == Events::SETTINGS_CHANGED) {
            key = Events::DataOf<Events::SETTINGS_CHANGED>(data);
        } else if (id == Events::DICE_ROLLED) {
            dice = Events::DataOf<Events::DICE_ROLLED>(data);
        }
    }));
    Events::remoteEventHandlers.Add(
        EventHandler(this, &offeredAt, [&](EventSender, int id, const std::any& data) {
            if (id == Events::O_DOUBLE_OFFERED) {
                offeredAt = Events::DataOf<Events::O_DOUBLE_OFFERED>(data);
            }
        }));
    // Naming the id as a template argument converts the value to the pinned type first. That is
    // why a literal is fine here, although the same literal inside std::any is refused.
    Events::ariseHandlers<Events::SETTINGS_CHANGED>(nullptr, "sets-music");
    Events::ariseHandlers<Events::DICE_ROLLED>(nullptr, { 3, 5, 0, 0 });
    // The number needs more than 32 bits, so a detour through int would be noticed.
    Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFERED>(nullptr, 1'700'000'000'123);
    EXPECT_EQ(key, "sets-music");
    EXPECT_EQ(dice, (std::array<int, 4>{ 3, 5, 0, 0 }));
    EXPECT_EQ(offeredAt, 1'700'000'000'123);
}

TEST_F(EventsTest, SenderIsReadBackOnlyAsItsOwnType)
{
    struct Popup {
        std::string name = "RulesPopup";
    };
    Popup popup;
    EventSender seen;
    // The sender is copied out of the handler and examined after the raise, which works because
    // popup is still in scope.
    Events::localEventHandlers.Add(
        EventHandler(this, &seen, [&](EventSender sender, int, const std::any&) { seen = sender; }));
    Events::ariseHandlers<Events::BASE_POPUP_ANIMATION_EVENT>(&popup, 2);
    ASSERT_NE(seen.As<Popup>(), nullptr);
    EXPECT_EQ(seen.As<Popup>()->name, "RulesPopup");
    // A wrong type gives a null pointer instead of a bad cast, so callers have to test the result
    // of As.
    EXPECT_EQ(seen.As<std::string>(), nullptr);
    EXPECT_TRUE(seen.Is(&popup));
}

TEST_F(EventsTest, RaisingOnAnEmptyChannelDoesNothing)
{
    EXPECT_NO_THROW(Events::ariseHandlers(nullptr, Events::GAME_FOUND));
    EXPECT_TRUE(Events::localEventHandlers.IsEmpty());
}

TEST_F(EventsTest, ObjectDestroyedDuringADispatchIsNotCalledByIt)
{
    int calls = 0;
    auto doomed = std::make_unique<EventSubscription>();
    // This handler is added first so that it runs before the doomed one within the same raise.
    Events::localEventHandlers.Add(
        EventHandler(this, &journal, [&](EventSender, int, const std::any&) { doomed.reset(); }));
    doomed->Subscribe(Events::localEventHandlers,
        EventHandler(&calls, nullptr, [&calls](EventSender, int, const std::any&) { ++calls; }));
    Events::ariseHandlers(nullptr, Events::TURN_CHANGED);
    // A handler added directly is still called after its removal during a dispatch. One held by an
    // EventSubscription is skipped once the subscription is gone, so a destroyed target is not
    // touched.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Events::localEventHandlers.Count(), 1U);
}

TEST_F(EventsTest, ConcurrentSubscribersLoseNoChange)
{
    constexpr int THREADS = 4;
    constexpr int HANDLERS = 200;
    // The vector gets its full size up front, so the element addresses used as targets stay put
    // while the threads run.
    std::vector<int> targets(THREADS * HANDLERS);
    // Each thread works on its own slice, the first on 0 to 199 and the next on 200 to 399, so all
    // 800 handlers are distinct and each Remove has one match.
    const auto run = [&targets](int first, bool add) {
        for (int i = first; i < first + HANDLERS; ++i) {
            EventHandler handler(
                &targets[static_cast<std::size_t>(i)], nullptr, [](EventSender, int, const std::any&) {});
            if (add) {
                Events::localEventHandlers.Add(handler);
            } else {
                Events::localEventHandlers.Remove(handler);
            }
        }
    };
    // The adding threads are all joined before the removing ones start. An update lost between two
    // threads would show as a count below 800 and then above 0.
    for (const bool add : { true, false }) {
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back(run, t * HANDLERS, add);
        }
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(Events::localEventHandlers.Count(), add ? targets.size() : 0U);
    }
}

TEST_F(EventsTest, SubscriptionRemovesItsHandlerWhenItsOwnerGoes)
{
    // The handler stores the address of this object, so a copied or moved listener would leave the
    // bus pointing at the original.
    struct PlainListener {
        explicit PlainListener(int& heard)
            : heard(heard)
            , local(Events::localEventHandlers, EventHandler::Of<&PlainListener::handleEvent>(this))
        {
        }
        void handleEvent(EventSender, int, const std::any&) { ++heard; }
        int& heard;
        // Members are destroyed in reverse order, so standing last makes the subscription go
        // first, while the rest of the listener is still intact.
        EventSubscription local;
    };
    int heard = 0;
    {
        PlainListener listener(heard);
        Events::ariseHandlers(nullptr, Events::TURN_CHANGED);
        // Subscribing again through the same EventSubscription replaces the earlier entry. Each
        // raise then counts once, giving 2 in total, where two entries would have made it 3.
        listener.local.Subscribe(
            Events::localEventHandlers, EventHandler::Of<&PlainListener::handleEvent>(&listener));
        Events::ariseHandlers(nullptr, Events::TURN_CHANGED);
    }
    EXPECT_TRUE(Events::localEventHandlers.IsEmpty());
    Events::ariseHandlers(nullptr, Events::TURN_CHANGED);
    EXPECT_EQ(heard, 2);
}

} // namespace
