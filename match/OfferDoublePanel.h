// The waiting panel of the user's own double: counts the opponent's answer
// time down, and when the opponent lets it run out takes the offer as accepted,
// as the opponent's device does by itself.
#pragma once

#include <any>
#include <cstdint>
#include <string>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

namespace ui {
class Label;
}

class OfferDoublePanel : public EventHandlerComponent {
public:
    static constexpr int DURATION_SECONDS = 11;

    OfferDoublePanel();

    // The panel on its own hidden popup under parent (a canvas), with its countdown.
    static OfferDoublePanel& Create(engine::SceneObject& parent);

    // "mm:ss" of the whole seconds left.
    static std::string RemainingText(std::int64_t remainingMilliseconds);

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;
    void handleRemoteEvent(EventSender sender, int eventId, const std::any& data) override;

    engine::Handle<ui::Label> timerText;
    int duration = DURATION_SECONDS;
    bool timerStarted = false;
    // Server milliseconds at which the offer went out.
    std::int64_t startTime = 0;

protected:
    void Update() override;
};
