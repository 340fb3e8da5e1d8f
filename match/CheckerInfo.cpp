// Checker state.
#include "match/CheckerInfo.h"

#include "match/CheckerContainer.h"

// A checker with no parent is neither dead nor eaten; both answers follow parent, so they change
// as soon as it does.
bool CheckerInfo::dead() const
{
    return parent != nullptr && parent->resident == Kestrune::Resident::GRAVE;
}

bool CheckerInfo::eaten() const
{
    return parent != nullptr && parent->resident == Kestrune::Resident::TARGET;
}

void CheckerInfo::StopTween()
{
    if (currentTween) {
        currentTween->Kill(ui::Completion::Skip);
    }
}
