// Holds the whole app at one frame rate: vertical sync off and the target
// rate set when it is created, and set again in any frame in which something
// else changed it. A component of the persistent object "Game".
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"

class FPSLocker : public engine::Component {
public:
    static constexpr std::int32_t DEFAULT_TARGET = 30;

    std::int32_t target = DEFAULT_TARGET;

protected:
    void Wake() override;
    void Update() override;
};
