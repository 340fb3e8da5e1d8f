// Filing the exchanged entries and storing "g-state" once a frame after a change.
#include "match/LocalGameMap.h"

#include <algorithm>

#include "core/AppPreferences.h"
#include "core/Events.h"
#include "core/Logger.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "platform/engine/Time.h"

// Files transmitted entries in memory and writes a summary of the match to preferences from
// Update. handleEvent marks the state dirty, Update stores what State builds, and GAME_RESULT
// stops both for good. The entries themselves are not part of the stored JSON. With no current
// match, matchLocal is an empty object.
nlohmann::json LocalGameMap::State() const
{
    nlohmann::json local = nlohmann::json::object();
    if (const auto match = GameMatchHooks::CurrentMatch()) {
        local = { { "peer1", match->peers.size() > 0 ? match->peers[0] : std::string() },
            { "peer2", match->peers.size() > 1 ? match->peers[1] : std::string() }, { "isHost", match->isHost },
            { "isTurnDecided", match->turnDecided }, { "isUserTurn", match->isMyTurn },
            { "matchId", match->matchId } };
    }
    return { { "matchLocal", std::move(local) }, { "maximumOrder", maximumOrder } };
}

void LocalGameMap::Update()
{
    // An entry filed in frame 120 is stored in frame 121 at the earliest, so several entries in
    // one frame cost a single write.
    if (stopped || !dirty || engine::Time::FrameCount() <= filedInFrame) {
        return;
    }
    dirty = false;
    AppPreferences::SetString(STATE_KEY, State().dump());
}

void LocalGameMap::handleEvent(EventSender, int eventId, const std::any& data)
{
    if (stopped) {
        return;
    }
    if (eventId == Events::EVENT_TRANSMITTED) {
        const auto& transmitted = Events::DataOf<Events::EVENT_TRANSMITTED>(data);
        if (!transmitted) {
            return;
        }
        // An entry with a known id replaces the earlier one, while maximumOrder never goes down.
        events[transmitted->eventId] = *transmitted;
        maximumOrder = std::max(maximumOrder, transmitted->order);
        dirty = true;
        filedInFrame = engine::Time::FrameCount();
    } else if (eventId == Events::GAME_RESULT) {
        stopped = true;
        dirty = false;
        AppPreferences::DeleteKey(STATE_KEY);
        Logger::Log("LocalGameMap: game over, the stored state removed");
    }
}
