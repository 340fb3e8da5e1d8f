// The opponent's entries as the live exchange reads them: counter order whatever the arrival
// order, each key once, the user's own echoes skipped, move points mirrored, bad entries ignored.
#include <gtest/gtest.h>

#include "GameplayScene.h"
#include "match/GameActionsCollector.h"
#include "platform/realtime/NodeJson.h"

namespace match::test {
namespace {

using nlohmann::json;

// Hands entries straight to the collector, as if the database had reported them, and records the
// emoji and moves it raises as remote events. Comparing those lists with the delivery order shows
// what was held back, skipped or dropped.
class GameActionsCollectorTest : public ::testing::Test {
protected:
    GameActionsCollector& Collector()
    {
        return *engine::SceneObject::Find("GameActionsCollector")->GetComponent<GameActionsCollector>();
    }
    void Deliver(const std::string& key, const json& value)
    {
        Collector().OnEventAdded(backend::DataSnapshot(key, realtime::NodeJson::FromJson(value)));
    }
    static json Emoji(const std::string& id) { return { { "ac", 4 }, { "id", id } }; }

    GameplayScene scene;
    std::vector<std::string> emoji;
    std::vector<RemoteSide::RemoteMove> moves;
    static inline const char tag = 0;
    // Declared last, so it is destroyed first, before the vectors its handler writes to.
    EventSubscription remote{ Events::remoteEventHandlers,
        EventHandler(this, &tag, [this](EventSender, int id, const std::any& data) {
            // The payload's type depends on the event id, so the id is checked before DataOf
            // unpacks it.
            if (id == Events::O_EMOJI_RECEIVED) {
                emoji.push_back(Events::DataOf<Events::O_EMOJI_RECEIVED>(data));
            } else if (id == Events::O_CHECKER_MOVED) {
                moves.push_back(Events::DataOf<Events::O_CHECKER_MOVED>(data));
            }
        }) };
};

TEST_F(GameActionsCollectorTest, EntriesApplyInCounterOrderOnceEachWhateverTheirArrival)
{
    // The user is the host: "h" entries are its own echoes.
    for (const auto& [key, id] : std::vector<std::pair<std::string, std::string>>{
             { "g2", "b" }, { "g10", "j" }, { "h1", "own" }, { "g1", "a" }, { "g1", "a" } }) {
        Deliver(key, Emoji(id));
    }
    // g2 was held until g1 came, and the second g1 added nothing. The counter is compared as a
    // number: as text, g10 would sort before g2.
    EXPECT_EQ(emoji, (std::vector<std::string>{ "a", "b" })) << "g10 waits for g3 to g9";
    for (int counter = 3; counter <= 9; ++counter) {
        // Counters 3 to 9 give the letters c to i. When g9 fills the gap, the waiting g10 follows
        // with j.
        Deliver("g" + std::to_string(counter), Emoji(std::string(1, static_cast<char>('a' + counter - 1))));
    }
    EXPECT_EQ(emoji, (std::vector<std::string>{ "a", "b", "c", "d", "e", "f", "g", "h", "i", "j" }));
}

TEST_F(GameActionsCollectorTest, AMissingEntryIsWaitedForOnlyABoundedTime)
{
    Deliver("g1", Emoji("a"));
    Deliver("g3", Emoji("c"));
    EXPECT_EQ(emoji.size(), 1u);
    // Half a second past the limit, the missing g2 is given up and the held g3 goes out.
    scene.driver.RunFor(GameActionsCollector::MISSING_ENTRY_WAIT_SECONDS + 0.5);
    EXPECT_EQ(emoji, (std::vector<std::string>{ "a", "c" }));
}

TEST_F(GameActionsCollectorTest, MovesAreMirroredAndMalformedEntriesRaiseNothing)
{
    // Points are mirrored as 25 minus the number: 3 becomes 22 and 7 becomes 18. The next entries
    // lack an action, name point 30, are no map, or carry action 7.
    Deliver("g1", { { "ac", 6 }, { "1", "h#3" }, { "2", "h#7" } });
    Deliver("g2", { { "1", "h#3" } });
    Deliver("g3", { { "ac", 6 }, { "1", "h#30" }, { "2", "h#7" } });
    Deliver("g4", json::array({ 1, 2 }));
    Deliver("g5", { { "ac", 7 } });
    // Each bad entry must still use up its counter. Otherwise this one would wait behind a gap,
    // and the test runs no time that could end the wait.
    Deliver("g6", { { "ac", 4 }, { "id", "x" } });
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].sourceNumber, 22);
    EXPECT_EQ(moves[0].destNumber, 18);
    EXPECT_EQ(emoji, (std::vector<std::string>{ "x" })) << "the bad entries did not block the ones after";
}

} // namespace
} // namespace match::test
