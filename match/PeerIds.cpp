// Confinement of the ids other players hand us.
#include "match/PeerIds.h"

#include <algorithm>

#include "core/Constants.h"
#include "core/Logger.h"

namespace {

constexpr std::size_t MAX_USER_ID_LENGTH = 128;

// Compares plain ASCII ranges, so the locale plays no part and the bytes of accented letters are
// refused.
bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

bool PeerIds::IsSafeId(std::string_view id)
{
    // The empty check is needed because all_of is true for an empty range.
    return !id.empty() && id.size() <= MAX_ID_LENGTH && std::all_of(id.begin(), id.end(), [](char c) {
        return IsLetterOrDigit(c) || c == '_' || c == '-';
    });
}

bool PeerIds::IsUserId(std::string_view id)
{
    return !id.empty() && id.size() <= MAX_USER_ID_LENGTH
        && std::all_of(id.begin(), id.end(), IsLetterOrDigit);
}

// An empty id takes the fallback silently; a malformed one, such as "d/02" for a dice skin, is
// logged by its length only and becomes "d-01". The fallback itself is returned unchecked.
std::string PeerIds::Confined(std::string_view id, std::string_view fallback, std::string_view what)
{
    if (IsSafeId(id)) {
        return std::string(id);
    }
    if (!id.empty()) {
        Logger::LogWarning("PID: refused " + std::string(what) + " id of " + std::to_string(id.size())
            + " characters, using \"" + std::string(fallback) + "\"");
    }
    return std::string(fallback);
}

std::string PeerIds::CountryCode(std::string_view code)
{
    return Confined(code, Constants::DEFAULT_COUNTRY_CODE, "country");
}
