// The machine's wall clock.
#pragma once

#include "server/Clock.h"

namespace server {

class SystemClock final : public Clock {
public:
    std::int64_t NowMs() const override;
};

} // namespace server
