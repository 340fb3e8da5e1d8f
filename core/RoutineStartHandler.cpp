// Publishing and withdrawing the shared routine launcher.
#include "core/RoutineStartHandler.h"

#include <cstdint>
#include <functional>
#include <string>

#include "core/Logger.h"

// Builds a launcher and a canceller once, then puts them into Events wherever Events holds
// something else. Waking and enabling both run this, so a component that is enabled again takes
// the slots back. On destruction each slot is cleared only while it still holds this component's
// own delegate, so one published by another component stays.
void RoutineStartHandler::AttachStarter()
{
    if (!starter) {
        // The launcher keeps a handle instead of this: whoever still holds it after the component
        // is gone gets a default RoutineHandle.
        const auto self = GetHandle<RoutineStartHandler>();
        starter = std::make_shared<const Events::RoutineLauncher>(
            [self](std::function<engine::Routine()> routine) -> engine::RoutineHandle {
                Logger::Log("CSH: New routine requested");
                RoutineStartHandler* const host = self.Get();
                return host != nullptr ? host->StartRoutine(std::move(routine)) : engine::RoutineHandle();
            });
        stopperV2 = std::make_shared<const Events::RoutineCanceller>(
            [](const engine::RoutineHandle& handle) { handle.Stop(); });
    }
    if (Events::routineLauncher != starter) {
        Events::routineLauncher = starter;
    }
    if (Events::routineCancellerV2 != stopperV2) {
        Events::routineCancellerV2 = stopperV2;
    }
}

void RoutineStartHandler::Wake()
{
    AttachStarter();
}

void RoutineStartHandler::OnEnable()
{
    Logger::Log("CSH: Enabled " + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    AttachStarter();
}

void RoutineStartHandler::OnDestroy()
{
    // Withdraw what this component published, so that a later launch fails
    // clearly instead of starting on a host that is gone.
    if (Events::routineLauncher == starter) {
        Events::routineLauncher.reset();
    }
    if (Events::routineCancellerV2 == stopperV2) {
        Events::routineCancellerV2.reset();
    }
}
