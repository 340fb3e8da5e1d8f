// Parsing and sides.
#include "server/duties/PairId.h"

#include "server/duties/ValueCheck.h"

namespace server {

// Splits an id at its first "_" and ties each side to a position: the first user is "h", the
// second "g". A further "_" ends up in the second half, which then is no user id, so Parse refuses
// it. Two equal halves do pass, and a caller that needs different players must compare them.
std::optional<PairId> PairId::Parse(std::string_view id)
{
    const auto separator = id.find('_');
    if (separator == std::string_view::npos) {
        return std::nullopt;
    }
    const auto a = id.substr(0, separator);
    const auto b = id.substr(separator + 1);
    if (!ValueCheck::IsUserId(a) || !ValueCheck::IsUserId(b)) {
        return std::nullopt;
    }
    PairId pair;
    pair.first = a;
    pair.second = b;
    return pair;
}

std::string PairId::Join(const std::string& first, const std::string& second)
{
    return first + "_" + second;
}

std::string PairId::SideOf(std::string_view userId) const
{
    // Tested first, so an id with two equal halves answers "h".
    if (userId == first) {
        return HOST_SIDE;
    }
    return userId == second ? GUEST_SIDE : "";
}

std::string PairId::UserOf(std::string_view side) const
{
    if (side == HOST_SIDE) {
        return first;
    }
    return side == GUEST_SIDE ? second : "";
}

std::string PairId::OtherSide(std::string_view side)
{
    if (side == HOST_SIDE) {
        return GUEST_SIDE;
    }
    return side == GUEST_SIDE ? HOST_SIDE : "";
}

} // namespace server
