// The wire form of a move record.
#include "match/MoveRecord.h"

#include "match/CheckerContainer.h"

namespace {

// Maps each kind of stack to one end of a move on the wire. Only a point carries its homeNumber;
// the bar and the tray are told by kind alone. A null stack gives a default-built MoveEnd, so a
// record lacking a stack can still be converted.
ExtensionMethods::MoveEnd EndOf(const CheckerContainer* stack)
{
    ExtensionMethods::MoveEnd end;
    if (stack == nullptr) {
        return end;
    }
    switch (stack->resident) {
    case Kestrune::Resident::HOME:
        end.kind = ExtensionMethods::MoveEnd::Kind::Point;
        end.homeNumber = stack->homeNumber;
        break;
    case Kestrune::Resident::GRAVE:
        end.kind = ExtensionMethods::MoveEnd::Kind::Bar;
        break;
    case Kestrune::Resident::TARGET:
        end.kind = ExtensionMethods::MoveEnd::Kind::Tray;
        break;
    }
    return end;
}

} // namespace

ExtensionMethods::WireMove MoveRecord::ToWire() const
{
    return { EndOf(source), EndOf(dest) };
}
