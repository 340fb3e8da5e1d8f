// A rule that may bar the player from a board before a random search starts.
#pragma once

namespace DatabaseEntities {
class Board;
class Profile;
} // namespace DatabaseEntities

namespace Kestrune {

class BoardLimitation {
public:
    virtual ~BoardLimitation() = default;
    // True when the player is barred from the board.
    virtual bool IsLimited(
        const DatabaseEntities::Profile& profile, const DatabaseEntities::Board& board) const = 0;
};

} // namespace Kestrune
