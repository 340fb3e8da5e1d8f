// Who may read and write a chat (the chat instance, one node per pair of
// players): only its two players; each writes messages only in its own slot,
// and the last message id.
#pragma once

#include "server/database/AccessRules.h"

namespace server {

class ChatInstanceRules : public AccessRules {
public:
    static constexpr std::size_t MESSAGE_BYTES = 4000;
    static constexpr std::size_t ID_DIGITS = 20;

    bool CanRead(const ReadAccess& access) const override;
    bool CanWrite(const WriteAccess& access) const override;

    // The writer's slot in the chat: "1" when the chat id begins with its id
    // (letter case aside), else "2".
    static std::string SlotOf(std::string_view chatId, std::string_view userId);
};

} // namespace server
