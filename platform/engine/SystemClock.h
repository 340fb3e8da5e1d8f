// The real clocks of the device: the steady clock and the system wall clock
// with the local time zone's offset.
#pragma once

#include "platform/engine/Clock.h"

namespace engine {

class SystemClock final : public Clock {
public:
    double MonotonicSeconds() const override;
    WallTime UtcNow() const override;
    std::chrono::seconds UtcOffset() const override;
};

} // namespace engine
