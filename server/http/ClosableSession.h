// A live connection the server can end when it stops.
#pragma once

namespace server {

class ClosableSession {
public:
    virtual ~ClosableSession() = default;
    // Thread-safe; ends the connection soon, from its own strand.
    virtual void Close() = 0;
};

} // namespace server
