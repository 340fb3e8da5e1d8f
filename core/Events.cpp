// Raising on the bus, with the check of each id's data type.
#include "core/Events.h"

#include <fmt/format.h>

#include <array>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace {

// Expands to one typeid per id, so the index is the id itself. Pointers are stored because
// type_info cannot be copied; the objects they point to last for the whole program. An id without
// a specialisation gets typeid(void).
template <std::size_t... I> constexpr auto MakePinnedTypes(std::index_sequence<I...>)
{
    return std::array<const std::type_info*, sizeof...(I)>{ &typeid(EventDataT<static_cast<int>(I)>)... };
}

// Indexed by id; entry 0 is unused.
const auto PINNED_TYPES = MakePinnedTypes(std::make_index_sequence<Events::LAST_EVENT_ID + 1>());

} // namespace

void Events::CheckData(int eventId, const std::any& data)
{
    if (eventId < FIRST_EVENT_ID || eventId > LAST_EVENT_ID) {
        return;
    }
    // An empty std::any reports typeid(void), which is also the entry of an id without data, so
    // one comparison covers both kinds of id.
    const std::type_info& expected = *PINNED_TYPES[static_cast<std::size_t>(eventId)];
    if (data.type() != expected) {
        throw std::invalid_argument(fmt::format("Event {} raised with data of type {}, expected {}", eventId,
            data.has_value() ? data.type().name() : "none",
            expected == typeid(void) ? "none" : expected.name()));
    }
}

void Events::ariseHandlers(EventSender sender, int eventId, const std::any& data)
{
    CheckData(eventId, data);
    localEventHandlers.Raise(sender, eventId, data);
}

void Events::ariseHandlers(EventSender sender, int eventId)
{
    // An id that carries data throws here, as the empty std::any does not match its type.
    ariseHandlers(sender, eventId, std::any());
}

void Events::ariseRemoteHandlers(EventSender sender, int eventId, const std::any& data)
{
    CheckData(eventId, data);
    remoteEventHandlers.Raise(sender, eventId, data);
}

void Events::ariseRemoteHandlers(EventSender sender, int eventId)
{
    ariseRemoteHandlers(sender, eventId, std::any());
}

engine::RoutineHandle Events::LaunchRoutine(std::function<engine::Routine()> routine)
{
    // A local copy of the pointer keeps the launcher alive during the call, even if
    // routineLauncher is replaced meanwhile.
    const auto launcher = routineLauncher;
    if (!launcher) {
        throw std::logic_error("Events.routineLauncher is not set: no routine can be launched before the "
                               "persistent object exists");
    }
    return (*launcher)(std::move(routine));
}

engine::RoutineHandle Events::LaunchRoutine(engine::Routine routine)
{
    // The launcher takes a factory; this one hands over the routine it holds.
    auto held = std::make_shared<engine::Routine>(std::move(routine));
    // A std::function needs a copyable callable, so the routine is held through a shared pointer
    // rather than captured itself. It is moved out on the first call, so this factory serves one
    // call only.
    return LaunchRoutine([held] { return std::move(*held); });
}
