// The drop area of a point or of the user's borne-off tray: reports a checker that starts or
// stops overlapping it. Its collider is on only while the area is lit as a target, so only legal
// targets report.
#pragma once

#include "platform/engine/Component.h"
#include "platform/render/world/Collider2D.h"

class DropArea : public engine::Component, public render::TriggerListener {
public:
    enum class Area { HOME = 0, EATEN_TOP = 1, EATEN_BOTTOM = 2 };

    DropArea() = default;
    DropArea(int homeNumber, Area area)
        : homeNumber(homeNumber)
        , area(area)
    {
    }

    void OnTriggerEnter2D(render::Collider2D& other) override;
    void OnTriggerExit2D(render::Collider2D& other) override;

    int homeNumber = 0;
    Area area = Area::HOME;
};
