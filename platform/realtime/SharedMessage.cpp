// The text of a shared database message, made on first use.
#include "platform/realtime/SharedMessage.h"

namespace realtime {

SharedMessage::SharedMessage(nlohmann::json message)
    : message(std::move(message))
{
}

const std::string& SharedMessage::Text() const
{
    std::call_once(dumped, [this] { text = message.dump(); });
    return text;
}

} // namespace realtime
