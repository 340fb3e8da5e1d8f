// The live exchange's progress kept in "g-state": stored a frame after an entry, gone at the result.
#include <gtest/gtest.h>

#include "GameplayScene.h"
#include "core/AppPreferences.h"
#include "match/LocalGameMap.h"
#include "match/TransmittedEvent.h"

namespace match::test {
namespace {

// Drives the store purely through bus events and reads the outcome from AppPreferences. The order
// matters: two entries are raised within one frame, the stored JSON is compared after frames have
// run, and a result event is then followed by a late entry that must not bring the key back.
TEST(LocalGameMapTest, TheStateIsStoredAfterAnEntryAndDeletedAtTheResult)
{
    GameplayScene scene;
    // A value left by an earlier run would break the check that nothing is stored yet.
    AppPreferences::DeleteKey(LocalGameMap::STATE_KEY);
    // The higher order comes first, so the expected maximumOrder of 4 shows that the later 2 did
    // not replace it.
    for (const int order : { 4, 2 }) {
        auto entry = std::make_shared<TransmittedEvent>();
        entry->eventId = "h" + std::to_string(order);
        entry->order = order;
        entry->fromHost = true;
        entry->data = { { "ac", 2 } };
        Events::ariseHandlers<Events::EVENT_TRANSMITTED>(nullptr, entry);
    }
    EXPECT_FALSE(AppPreferences::HasKey(LocalGameMap::STATE_KEY)) << "stored on the next frame, not at once";
    scene.driver.RunFrames(2);
    // With exceptions off, an empty or broken text gives a discarded value, which fails the
    // comparison instead of throwing.
    const auto stored = nlohmann::json::parse(AppPreferences::GetString(LocalGameMap::STATE_KEY), nullptr, false);
    const GameMatch& match = *scene.match;
    ASSERT_GE(match.peers.size(), 2u);
    EXPECT_EQ(stored, (nlohmann::json{ { "matchLocal",
                                           { { "peer1", match.peers[0] }, { "peer2", match.peers[1] },
                                               { "isHost", match.isHost }, { "isTurnDecided", match.turnDecided },
                                               { "isUserTurn", match.isMyTurn }, { "matchId", match.matchId } } },
                          { "maximumOrder", 4 } }));

    Events::ariseHandlers<Events::GAME_RESULT>(nullptr, std::make_shared<MatchResult>());
    EXPECT_FALSE(AppPreferences::HasKey(LocalGameMap::STATE_KEY));
    auto late = std::make_shared<TransmittedEvent>();
    late->eventId = "g9";
    late->order = 9;
    Events::ariseHandlers<Events::EVENT_TRANSMITTED>(nullptr, late);
    // Gives a postponed write the same two frames in which the first one appeared.
    scene.driver.RunFrames(2);
    EXPECT_FALSE(AppPreferences::HasKey(LocalGameMap::STATE_KEY)) << "nothing is stored once the game has ended";
}

} // namespace
} // namespace match::test
