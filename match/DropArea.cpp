// Overlap reports of checkers only.
#include "match/DropArea.h"

#include "core/Events.h"
#include "match/CheckerInfo.h"

namespace {

bool IsChecker(const render::Collider2D& other)
{
    return other.Object().GetComponent<CheckerInfo>() != nullptr;
}

} // namespace

// The area itself is the sender, so a handler can read its homeNumber and area, and the checker's
// collider travels as the data. Colliders without CheckerInfo raise nothing.
void DropArea::OnTriggerEnter2D(render::Collider2D& other)
{
    if (IsChecker(other)) {
        Events::ariseHandlers<Events::CHECKER_IN>(this, &other);
    }
}

void DropArea::OnTriggerExit2D(render::Collider2D& other)
{
    if (IsChecker(other)) {
        Events::ariseHandlers<Events::CHECKER_OUT>(this, &other);
    }
}
