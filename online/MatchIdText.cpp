// Checking the match id.
#include "online/MatchIdText.h"

#include <algorithm>
#include <cctype>

namespace Kestrune {
namespace {

// The unsigned char parameter keeps bytes from 128 up from reaching isalnum as negative values,
// and the 0x80 test refuses them whatever the locale calls a letter.
bool IsUserId(std::string_view id)
{
    return !id.empty() && id.size() <= MatchIdText::MAX_USER_ID_LENGTH
        && std::all_of(
            id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) != 0 && c < 0x80; });
}

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Empty or all blank text ends here, before last is used.
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

std::optional<std::string> MatchIdText::Accept(std::string_view text, std::string_view ownUserId)
{
    const std::string_view id = Trim(text);
    // Splits at the first "_". In "a_b_c" the second part is "b_c", which IsUserId refuses, so
    // exactly one separator passes.
    const auto split = id.find('_');
    if (split == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view first = id.substr(0, split);
    const std::string_view second = id.substr(split + 1);
    if (!IsUserId(first) || !IsUserId(second) || first == second
        || (first != ownUserId && second != ownUserId)) {
        return std::nullopt;
    }
    return std::string(id);
}

// Expects an id that Accept has passed. "abc_def" gives "def" for "abc", and "abc" for "def".
std::string MatchIdText::OpponentOf(std::string_view matchId, std::string_view ownUserId)
{
    const auto split = matchId.find('_');
    const std::string_view first = matchId.substr(0, split);
    return std::string(first == ownUserId ? matchId.substr(split + 1) : first);
}

} // namespace Kestrune
