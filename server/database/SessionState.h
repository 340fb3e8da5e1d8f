// What the service keeps of one open session: its instance, where its messages
// go, the user the access rules see and its listens. Guarded by the service's lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "server/database/Listen.h"
#include "server/database/SessionSink.h"

namespace server {

class DatabaseInstance;

struct SessionState {
    DatabaseInstance* instance = nullptr;
    std::shared_ptr<SessionSink> sink;
    std::string userId; // "" when signed out
    std::map<std::int64_t, std::unique_ptr<Listen>> listens;
};

} // namespace server
