// Ids made of two user ids joined by "_": a match ("<host>_<guest>", the host
// plays side "h", the guest side "g") and a chat between two players.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

class PairId {
public:
    static constexpr const char* HOST_SIDE = "h";
    static constexpr const char* GUEST_SIDE = "g";

    // None unless id is exactly two user ids (letters and digits) joined by "_".
    static std::optional<PairId> Parse(std::string_view id);
    static std::string Join(const std::string& first, const std::string& second);

    const std::string& First() const { return first; }
    const std::string& Second() const { return second; }
    std::string Text() const { return Join(first, second); }
    bool Has(std::string_view userId) const { return userId == first || userId == second; }

    // The side a user plays in a match of this id: "h", "g", or "" when not in it.
    std::string SideOf(std::string_view userId) const;
    // The user who plays a side; "" for anything but "h" and "g".
    std::string UserOf(std::string_view side) const;
    static std::string OtherSide(std::string_view side);

private:
    std::string first;
    std::string second;
};

} // namespace server
