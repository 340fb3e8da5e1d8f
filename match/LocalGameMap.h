// Keeps the live exchange's progress of the current game in the preference "g-state": the
// entries seen so far are filed by key, and after each one the match and the highest order are
// stored on the next frame. The game's result ends it and removes the stored state.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "core/EventHandlerComponent.h"
#include "match/TransmittedEvent.h"

class LocalGameMap : public EventHandlerComponent {
public:
    static constexpr const char* STATE_KEY = "g-state";

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

    // The state as it is stored: the match's side of things and the highest order seen.
    nlohmann::json State() const;

    std::map<std::string, TransmittedEvent> events;
    int maximumOrder = 0;

protected:
    void Update() override;

private:
    bool stopped = false;
    bool dirty = false;
    // The frame of the latest entry; the state is stored on a later one.
    std::uint64_t filedInFrame = 0;
};
