// Where the server's push messages go: to the push token a device stored in
// its profile. Only the seam stands so far; the default sender logs.
#pragma once

#include <string>

namespace server {

class PushSender {
public:
    struct Message {
        std::string token;
        std::string title;
        std::string body;
    };

    virtual ~PushSender() = default;
    // Called with the duties' lock held: hand the message on, do not wait.
    virtual void Send(const Message& message) = 0;
};

} // namespace server
