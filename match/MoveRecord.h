// One move made on the board: the stacks the checker left and entered, the checker, the die it
// used (none for the opponent's moves), whether it hit, and whether it may be taken back. The
// payload of CHECKER_MOVED and MOVE_UNDONE, and what the live exchange sends.
#pragma once

#include <optional>

#include "core/ExtensionMethods.h"
#include "match/DiceRoller.h"
#include "platform/engine/Handle.h"

class CheckerContainer;
class CheckerInfo;

class MoveRecord {
public:
    CheckerContainer* source = nullptr;
    CheckerContainer* dest = nullptr;
    engine::Handle<CheckerInfo> targetChecker;
    bool isUserChecker = false;
    std::optional<DiceRoller::Mark> mark;
    bool isKillMove = false;
    bool blockUndo = false;

    // The move's two ends as the move wire format carries them (this device's numbering).
    ExtensionMethods::WireMove ToWire() const;
};
