// Makes the profile a bot opponent shows: a country, a given name or a player handle, an avatar of
// the drawn gender, a level that fits the board and a coin balance that fits its stakes. The
// profile lives only in the bot match; nothing is stored or sent.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Profile.h"
#include "platform/engine/Random.h"

namespace bots {

class Megalytics {
public:
    // The chance that the bot bears a handle rather than a given name: single-precision 0.6 widened.
    static constexpr double MEGA_RESERVED_NAME_POSSIBILITY_WEIGHT = static_cast<double>(0.6f);

    static constexpr int BOARD_1_MONEY_MIN = 50;
    static constexpr int BOARD_1_MONEY_MAX = 950;
    static constexpr int BOARD_2_MONEY_MIN = 150;
    static constexpr int BOARD_2_MONEY_MAX = 3700;
    static constexpr int BOARD_3_MONEY_MIN = 900;
    static constexpr int BOARD_3_MONEY_MAX = 7320;
    static constexpr int BOARD_4_MONEY_MIN = 1710;
    static constexpr int BOARD_4_MONEY_MAX = 9890;
    static constexpr int BOARD_5_MONEY_MIN = 3430;
    static constexpr int BOARD_5_MONEY_MAX = 15860;
    // Below board 5's minimum; kept as the stakes were set.
    static constexpr int BOARD_6_MONEY_MIN = 2639;
    static constexpr int BOARD_6_MONEY_MAX = 29325;
    static constexpr int BOARD_7_MONEY_MIN = 5300;
    static constexpr int BOARD_7_MONEY_MAX = 48000;
    static constexpr int BOARD_8_MONEY_MIN = 12100;
    static constexpr int BOARD_8_MONEY_MAX = 69900;
    static constexpr int BOARD_9_MONEY_MIN = 26710;
    static constexpr int BOARD_9_MONEY_MAX = 165000;
    static constexpr int BOARD_10_MONEY_MIN = 32700;
    static constexpr int BOARD_10_MONEY_MAX = 219000;
    static constexpr int BOARD_11_MONEY_MIN = 57000;
    static constexpr int BOARD_11_MONEY_MAX = 398500;
    static constexpr int BOARD_12_MONEY_MIN = 129000;
    static constexpr int BOARD_12_MONEY_MAX = 530000;
    static constexpr int BOARD_13_MONEY_MIN = 249000;
    static constexpr int BOARD_13_MONEY_MAX = 1090000;
    static constexpr int BOARD_14_MONEY_MIN = 379000;
    static constexpr int BOARD_14_MONEY_MAX = 1629890;
    static constexpr int BOARD_15_MONEY_MIN = 679000;
    static constexpr int BOARD_15_MONEY_MAX = 2575860;

    // A player with no XP yet meets a level-1 bot with one of these balances.
    static constexpr int NEW_PLAYER_COINS_HIGH = 300;
    static constexpr int NEW_PLAYER_COINS_LOW = 200;

    // A handle: "PL", a hash of ten random capitals, a number below NAME_NUMBER_MAX, padded with
    // capitals or cut to MEGA_NAME_LENGTH characters.
    static constexpr int MEGA_NAME_LENGTH = 11;
    static constexpr int MEGA_NAME_LETTERS = 10;
    static constexpr int NAME_NUMBER_MAX = 999;
    static constexpr std::string_view MEGA_NAME_PREFIX = "PL";

    enum class Gender { Male = 0, Female = 1 };
    enum class LetterCase { Upper, Lower };

    // One board's bot levels (both ends included) and coins (the maximum excluded).
    struct BoardBand {
        std::string_view id;
        int minLevel = 0;
        int maxLevel = 0;
        int moneyMin = 0;
        int moneyMax = 0;
    };
    static const std::array<BoardBand, 15>& BoardBands();
    // The band of a board id; an id outside "b-01" to "b-15" (the test board "01" is one) takes
    // board 1's levels and coins.
    static const BoardBand& BandOf(std::string_view boardId);

    // A new bot profile for the board, for the signed-in player's cached profile, from a generator
    // seeded from the clock and the engine's shared generator.
    static DatabaseEntities::Profile GenerateProfile(const DatabaseEntities::Board& board);
    // The same from given generators: `random` for this profile's draws, `shared` for the country
    // (the engine's shared generator in the game). No player, or one with no XP, gets a level-1 bot.
    static DatabaseEntities::Profile GenerateProfile(const DatabaseEntities::Board& board,
        const DatabaseEntities::Profile* player, engine::Random& random, engine::Random& shared);

    static std::string RandomMegaName(engine::Random& random);
    // The handle of a hash of the random letters and a number: "PL", the hash's absolute value
    // (taken in 64 bits, so the most negative hash has one too), the number, then fitted to length.
    static std::string MegaNameFrom(std::int32_t hash, int number, engine::Random& random);
    static std::string RandomString(engine::Random& random, int size, LetterCase letterCase);
    // The 32-bit hash of a handle's letters (FNV-1a).
    static std::int32_t NameHash(std::string_view text);

    // The 18 country codes bots come from, lower case.
    static const std::array<std::string_view, 18>& GetFlags();
    // The 50 given names of a country and gender; empty when the names data lacks them.
    static const std::vector<std::string>& GetNames(std::string_view countryCode, Gender gender);
    // The seven avatar numbers of a gender.
    static const std::array<int, 7>& Avatars(Gender gender);

    // A balance with its last decimal digit made 0 (12345 gives 12340).
    static std::int32_t RoundCoins(std::int32_t coins);
    // An avatar number as two digits ("03", "11").
    static std::string AvatarText(int avatar);
};

} // namespace bots
