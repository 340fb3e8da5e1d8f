// Lookup of the end rotations.
#include "match/DiceMapToNumber.h"

#include <array>

render::Vec3 DiceMapToNumber::GetRotation(bool isOpponent, Die die, int number)
{
    using Row = std::array<render::Vec3, 6>;
    static constexpr Row OPPONENT_L{ OPPONENT_L_ONE, OPPONENT_L_TWO, OPPONENT_L_THREE, OPPONENT_L_FOUR,
        OPPONENT_L_FIVE, OPPONENT_L_SIX };
    static constexpr Row OPPONENT_R{ OPPONENT_R_ONE, OPPONENT_R_TWO, OPPONENT_R_THREE, OPPONENT_R_FOUR,
        OPPONENT_R_FIVE, OPPONENT_R_SIX };
    static constexpr Row USER_L{ USER_L_ONE, USER_L_TWO, USER_L_THREE, USER_L_FOUR, USER_L_FIVE, USER_L_SIX };
    static constexpr Row USER_R{ USER_R_ONE, USER_R_TWO, USER_R_THREE, USER_R_FOUR, USER_R_FIVE, USER_R_SIX };
    // This check must come before the lookup, which indexes the row without one of its own; other
    // numbers yield a default vector.
    if (number < 1 || number > 6) {
        return {};
    }
    // The primary die takes the R row and the other die the L row, on either side. The user's
    // primary die showing 3 reads index 2 of USER_R, which is USER_R_THREE.
    const Row& row = isOpponent ? (die == Die::Primary ? OPPONENT_R : OPPONENT_L)
                                : (die == Die::Primary ? USER_R : USER_L);
    return row[static_cast<std::size_t>(number - 1)];
}
