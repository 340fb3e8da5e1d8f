// The match id the server writes into the player's profile ("cm") comes from
// outside and becomes database paths: it is taken only when it is two user ids
// (letters and digits) joined by "_", one of them the player's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Kestrune {

class MatchIdText {
public:
    // The longest user id accepted in a match id.
    static constexpr std::size_t MAX_USER_ID_LENGTH = 64;

    // The trimmed id when it names a match of ownUserId; none otherwise.
    static std::optional<std::string> Accept(std::string_view text, std::string_view ownUserId);
    // The other user id of an accepted match id.
    static std::string OpponentOf(std::string_view matchId, std::string_view ownUserId);
};

} // namespace Kestrune
