// The push sender until a push service is wired in: one log line per message,
// with the token shortened (it is the device's secret address).
#pragma once

#include "server/duties/PushSender.h"

namespace server {

class LoggingPushSender : public PushSender {
public:
    void Send(const Message& message) override;
    // The first few characters and the length, never the whole token.
    static std::string MaskToken(const std::string& token);
};

} // namespace server
