// One match event entry as this device saw it go out or come in: the payload of EVENT_TRANSMITTED.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

struct TransmittedEvent {
    // The entry's key ("h3", "g12").
    std::string eventId;
    // Its place in this device's one sequence of written and read entries.
    int order = 0;
    bool fromHost = false;
    nlohmann::json data;
};
