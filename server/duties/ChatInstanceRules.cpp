// <chatId>/lm and <chatId>/<dayStart>/<messageId> = {slot: body}.
#include "server/duties/ChatInstanceRules.h"

#include <algorithm>
#include <cctype>

#include "server/duties/PairId.h"
#include "server/duties/ValueCheck.h"

namespace server {

std::string ChatInstanceRules::SlotOf(std::string_view chatId, std::string_view userId)
{
    // The size test comes first because equal reads as many characters of the chat id as the user
    // id has. An empty user id would match any chat; CanWrite refuses it beforehand.
    const bool first = chatId.size() >= userId.size()
        && std::equal(userId.begin(), userId.end(), chatId.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a))
                   == std::tolower(static_cast<unsigned char>(b));
           });
    return first ? "1" : "2";
}

bool ChatInstanceRules::CanRead(const ReadAccess& access) const
{
    const auto& s = access.path.Segments();
    if (access.userId.empty() || s.empty()) {
        return false;
    }
    const auto id = PairId::Parse(s[0]);
    return id && id->Has(access.userId);
}

bool ChatInstanceRules::CanWrite(const WriteAccess& access) const
{
    const auto& s = access.path.Segments();
    // Two segments can only be the lm entry and three a message, so neither a whole chat nor a
    // whole day can be written at once.
    if (access.userId.empty() || s.size() < 2 || s.size() > 3) {
        return false;
    }
    const auto id = PairId::Parse(s[0]);
    if (!id || !id->Has(access.userId)) {
        return false;
    }
    const auto& after = access.after;
    if (s.size() == 2) {
        return s[1] == "lm" && ValueCheck::IsDigits(ValueCheck::TextOr(after), ID_DIGITS);
    }
    if (!ValueCheck::IsDigits(s[1], ID_DIGITS) || !ValueCheck::IsDigits(s[2], ID_DIGITS)) {
        return false;
    }
    const std::string slot = SlotOf(s[0], access.userId);
    const auto onlyInSlot = [&](const realtime::NodePtr& message) {
        return message && message->ChildCount() == 1 && message->Child(slot);
    };
    // A null after fails, so messages can't be removed. An existing one may be replaced only from
    // its own slot: for slot 1, {1: text} over {2: text} is refused.
    return onlyInSlot(after) && ValueCheck::IsText(after->Child(slot), MESSAGE_BYTES)
        && (!access.before || onlyInSlot(access.before));
}

} // namespace server
