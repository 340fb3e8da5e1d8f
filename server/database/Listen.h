// One listen of a session: a path (with an optional query) whose changes the
// session is sent as events. Its session owns it; a fan-out indexes it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/realtime/Node.h"
#include "platform/realtime/Path.h"
#include "platform/realtime/QuerySpec.h"

namespace server {

struct SessionState;

struct Listen {
    SessionState* session = nullptr;
    std::int64_t id = 0; // the client's id of the listen
    realtime::Path path;
    std::string pathText;
    realtime::QuerySpec spec;
    realtime::NodePtr lastWindow; // for a filtered query: the window last sent
};

} // namespace server
