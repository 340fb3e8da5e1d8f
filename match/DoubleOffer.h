// The user's press of the double button as the bus hears it: at once the
// negated DOUBLE_CLICKED, which only the result tracker tests for, and the
// offer itself a moment later, once the button's animation has played.
#pragma once

#include "core/EventSender.h"
#include "platform/engine/Handle.h"
#include "platform/engine/RoutineHandle.h"

class GameControllerView;

class DoubleOffer {
public:
    static constexpr double DOUBLE_CLICKED_DELAY = 1.7;

    // Raises -DOUBLE_CLICKED now and DOUBLE_CLICKED DOUBLE_CLICKED_DELAY seconds of
    // real time later, from `sender`. The later one is dropped when by then the
    // match has finished or is gone, or `controller` is no longer the scene's
    // controller: an offer made after the end would reach the opponent and the
    // statistics.
    static engine::RoutineHandle Press(EventSender sender, engine::Handle<GameControllerView> controller);

    // Whether the delayed offer still belongs to a running game of that controller.
    static bool IsStillOpen(const engine::Handle<GameControllerView>& controller);
};
