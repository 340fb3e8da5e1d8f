// The persistent object "Game": one engine object kept across scene loads that
// carries the process-wide components, always in this order: frame-rate lock,
// account updater, square-screen adapter, ad service, pause timer, routine
// starter, connectivity checker, notification manager, store cache, and the
// leaderboard and league record keepers.
//
// The square-screen adapter reads the window's size when it is added, so the
// object is made once the window is open: the account is first used from the
// splash scene's start on.
//
// Components of layers built on the account (the lobby's notification manager,
// store cache and record keepers; the start-up's ad service) are seams: each
// layer sets its function before the account starts, and the function adds the
// component in its place. An unset seam adds nothing.
#pragma once

#include <functional>

namespace engine {
class SceneObject;
}

class PersistentGameObject {
public:
    static constexpr const char* NAME = "Game";

    using AddComponent = std::function<void(engine::SceneObject& game)>;
    struct Seams {
        AddComponent GameAdManager;
        AddComponent BackgammonNotificationManager;
        AddComponent StoreCache;
        AddComponent LeaderboardRecordSetter;
        AddComponent LeagueRecordSetter;
    };
    static inline Seams seams;

    // Makes the object with its places filled in order and keeps it
    // across scene loads.
    static engine::SceneObject& Create();
};
