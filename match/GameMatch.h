// The match being played, against a human or the computer: who plays and on
// which side the user is, the current roll and whose turn it is, the dice
// skins and the turn clocks' reference time. One per match, owned by the
// match-maker's session and shared by every component of the gameplay scene.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/DataSnapshot.h"

namespace DatabaseEntities {
class Profile;
}

class GameMatch {
public:
    enum class OpponentKind { Human, Bot };

    // The current roll.
    class Dice {
    public:
        using Pair = std::array<int, 2>;

        // Removes and returns the oldest tied opening pair; none when there is none.
        std::optional<Pair> NextReroll();
        bool isHostTurn() const;

        // "1" and "2" of the roll.
        Pair numbers{};
        // Tied opening rolls still to be shown, oldest first; none without "rr".
        std::optional<std::deque<Pair>> rerolls;
        // The side to move, "h" or "g"; empty while a bot match's generator has not set it.
        std::string turn;
    };

    // The roll source of a bot match: fills the match's dice with the next roll.
    class DiceSource {
    public:
        virtual ~DiceSource() = default;
        virtual void GenerateDiceNumbers() = 0;
    };
    // Makes the generator of a bot match; the dice generator installs it.
    static inline std::function<std::unique_ptr<DiceSource>(GameMatch&)> makeDiceGenerator;

    // A match without a record: for a bot, the side is drawn with even odds, the
    // bot plays the default skin, and its generator draws the opening roll.
    GameMatch(OpponentKind kind, std::shared_ptr<DatabaseEntities::Profile> opponentProfile);
    // A human match from its record as match-making read it once. Throws
    // MatchRecordError, with a logged reason, when the id is not two user ids or
    // the roll or the opponent's dice entry is missing or malformed.
    GameMatch(std::string matchId, const backend::DataSnapshot& record);

    GameMatch(const GameMatch&) = delete;
    GameMatch& operator=(const GameMatch&) = delete;
    ~GameMatch();

    // The first peer that is not the signed-in user; the first when none differs.
    std::string GetOpponentId() const;
    // A bot match draws its next roll; a human match's rolls come from the record.
    void Roll();
    // Takes the opponent's profile with its avatar and country confined to our
    // id forms (they become resource names).
    void SetOpponentProfile(std::shared_ptr<DatabaseEntities::Profile> opponentProfile);
    // The match in one line, for log lines.
    std::string ToString() const;

    // None in a bot match.
    std::string matchId;
    // The two user ids of the match id, host first.
    std::vector<std::string> peers;
    Dice dice;
    std::shared_ptr<DatabaseEntities::Profile> profile;
    bool isHost = false;
    bool turnDecided = false;
    bool isBot = false;
    bool isMyTurn = false;
    bool gameFinished = false;
    // Server milliseconds the current roll's clocks count from.
    std::int64_t rollTimestamp = 0;
    std::string userDice;
    std::string opponentDice;
    // Seconds by which the next bot-match roll is stamped earlier.
    float rollTimestampOffset = 0.0F;
    std::unique_ptr<DiceSource> diceGenerator;
};
