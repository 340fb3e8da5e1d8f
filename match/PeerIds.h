// Ids that come from the other player's device or records (dice skins, emoji,
// avatars, country codes) become parts of resource names. Each is taken only
// when it has the form of our ids; anything else falls back to the default,
// so a crafted id can never name another resource.
#pragma once

#include <string>
#include <string_view>

class PeerIds {
public:
    static constexpr std::size_t MAX_ID_LENGTH = 32;
    static constexpr std::string_view DEFAULT_DICE = "d-01";

    // Letters, digits, "_" and "-" only, 1 to MAX_ID_LENGTH of them.
    static bool IsSafeId(std::string_view id);
    // A user id as the sign-in service makes them: letters and digits only.
    static bool IsUserId(std::string_view id);

    // The id when safe; else the fallback, with a logged warning naming `what`.
    static std::string Confined(std::string_view id, std::string_view fallback, std::string_view what);

    static std::string DiceId(std::string_view id) { return Confined(id, DEFAULT_DICE, "dice"); }
    // An unsafe emoji gives none (nothing is shown).
    static std::string EmojiId(std::string_view id) { return Confined(id, "", "emoji"); }
    // An unsafe avatar gives none, which the loader shows as the default avatar.
    static std::string AvatarId(std::string_view id) { return Confined(id, "", "avatar"); }
    static std::string CountryCode(std::string_view code);
};
