// Log lines only.
#include "server/duties/LoggingPushSender.h"

#include "platform/engine/Log.h"

namespace server {

// Writes each message to the log with at most a quarter of the token and no more than 4 characters
// of it: 8 characters show 2, and 3 show none.
std::string LoggingPushSender::MaskToken(const std::string& token)
{
    constexpr std::size_t SHOWN = 4;
    return token.substr(0, std::min(SHOWN, token.size() / 4)) + "... (" + std::to_string(token.size())
        + " characters)";
}

void LoggingPushSender::Send(const Message& message)
{
    engine::Log::Info("push: to " + MaskToken(message.token) + ": " + message.title + " / " + message.body);
}

} // namespace server
