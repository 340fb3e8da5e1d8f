// The two raises of a double press.
#include "match/DoubleOffer.h"

#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "match/GameControllerView.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"

// Turns one press into two raises. The second waits in a delayed lambda, which asks IsStillOpen
// first and holds the controller by handle, not by reference.
engine::RoutineHandle DoubleOffer::Press(EventSender sender, engine::Handle<GameControllerView> controller)
{
    Events::ariseHandlers(sender, -Events::DOUBLE_CLICKED);
    return ExtensionMethods::DoAfter(DOUBLE_CLICKED_DELAY, [sender, controller] {
        if (!IsStillOpen(controller)) {
            Logger::LogWarning("GC: DoubleClicked dropped, the game is over");
            return;
        }
        Events::ariseHandlers<Events::DOUBLE_CLICKED>(sender);
    });
}

bool DoubleOffer::IsStillOpen(const engine::Handle<GameControllerView>& controller)
{
    const auto match = GameMatchHooks::CurrentMatch();
    // Matching the scene's present controller drops an offer from an earlier game even if a new
    // match is running.
    return controller && GameMatchHooks::GameController().Get() == controller.Get() && match
        && !match->gameFinished;
}
