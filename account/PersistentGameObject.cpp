// The components of "Game", in their fixed order.
#include "account/PersistentGameObject.h"

#include "account/UltimateAccountManager.h"
#include "core/FPSLocker.h"
#include "core/PauseTimeCalculator.h"
#include "core/PingChecker.h"
#include "core/RoutineStartHandler.h"
#include "core/SquareScreensHandler.h"
#include "platform/engine/SceneObject.h"

namespace {

// An unset seam is skipped, because calling an empty std::function throws.
void AddSeam(const PersistentGameObject::AddComponent& seam, engine::SceneObject& game)
{
    if (seam) {
        seam(game);
    }
}

} // namespace

// The order of these calls is the fixed order of the components, so a new one belongs at its place
// in the list. The seams are read during this call; one set afterwards adds nothing to this
// object.
engine::SceneObject& PersistentGameObject::Create()
{
    auto& game = engine::SceneObject::Create(NAME);
    game.AddComponent<FPSLocker>();
    game.AddComponent<UltimateAccountManager::UAMUpdater>();
    game.AddComponent<SquareScreensHandler>();
    AddSeam(seams.GameAdManager, game);
    game.AddComponent<PauseTimeCalculator>();
    game.AddComponent<RoutineStartHandler>();
    game.AddComponent<PingChecker>();
    AddSeam(seams.BackgammonNotificationManager, game);
    AddSeam(seams.StoreCache, game);
    AddSeam(seams.LeaderboardRecordSetter, game);
    AddSeam(seams.LeagueRecordSetter, game);
    game.MarkPersistent();
    return game;
}
