// What a server trigger is told about a write it watches: the location that
// matched its pattern, and the value there before and after the write.
#pragma once

#include <functional>
#include <string>

#include "platform/realtime/Node.h"
#include "platform/realtime/Path.h"

namespace server {

struct WriteEvent {
    std::string instance;
    realtime::Path path;
    realtime::NodePtr before;
    realtime::NodePtr after;
    std::string userId; // the writer; "" for the server itself
};

using WriteTrigger = std::function<void(const WriteEvent& event)>;

} // namespace server
