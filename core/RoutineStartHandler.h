// Component of the persistent object that publishes the shared routine
// launcher into Events: routines started through it belong to that object and
// so keep running across scene loads.
#pragma once

#include <memory>

#include "core/Events.h"
#include "platform/engine/Component.h"

class RoutineStartHandler : public engine::Component {
public:
    // Creates the delegates once and publishes each where Events holds another.
    void AttachStarter();

protected:
    void Wake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    std::shared_ptr<const Events::RoutineLauncher> starter;
    std::shared_ptr<const Events::RoutineCanceller> stopperV2;
};
