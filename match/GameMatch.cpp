// Building a match from its record or for a bot, and its small queries.
#include "match/GameMatch.h"

#include <fmt/format.h>

#include <utility>

#include "core/DatabaseEntities/Profile.h"
#include "core/Logger.h"
#include "match/GameMatchHooks.h"
#include "match/MatchRecord.h"
#include "match/MatchRecordError.h"
#include "match/PeerIds.h"
#include "platform/engine/Random.h"

namespace {

// Logs the reason and then throws, so control never comes back. Callers rely on this: they use the
// value they just checked without an else branch or a return.
[[noreturn]] void Refuse(
    const std::string& matchId, const std::string& reason, std::vector<std::string> keys = {})
{
    MatchRecordError error(matchId, std::move(keys), reason);
    Logger::LogError(std::string("GM: MatchRecordError: ") + error.what());
    throw error;
}

// The host's and the guest's user ids; both must be user ids, as they name database nodes.
std::vector<std::string> PeersOf(const std::string& matchId)
{
    const auto separator = matchId.find(MatchRecord::PEER_SEPARATOR);
    if (separator == std::string::npos) {
        Refuse(matchId, "the id is not two user ids joined by \"_\"");
    }
    // Only the first two parts of the id count. With "abc_def_x" the separators are at 3 and 7, so
    // the guest's part is 7 - 3 - 1 = 3 characters, "def". Without a second separator it runs to
    // the end.
    const auto next = matchId.find(MatchRecord::PEER_SEPARATOR, separator + 1);
    std::vector<std::string> peers{ matchId.substr(0, separator),
        matchId.substr(separator + 1, next == std::string::npos ? std::string::npos : next - separator - 1) };
    for (const auto& peer : peers) {
        if (!PeerIds::IsUserId(peer)) {
            Refuse(matchId, "the id is not two user ids joined by \"_\"");
        }
    }
    return peers;
}

} // namespace

// Unset and empty queues both answer none. The pair is copied before the pop, which destroys the
// queue's own element; after the last tie the queue stays set but empty.
std::optional<GameMatch::Dice::Pair> GameMatch::Dice::NextReroll()
{
    if (!rerolls || rerolls->empty()) {
        return std::nullopt;
    }
    const Pair oldest = rerolls->front();
    rerolls->pop_front();
    return oldest;
}

bool GameMatch::Dice::isHostTurn() const
{
    return turn == RollRecord::HOST_SIDE;
}

// Only a bot match gets a side, skins and a roll here; for a human opponent those fields keep
// their defaults.
GameMatch::GameMatch(OpponentKind kind, std::shared_ptr<DatabaseEntities::Profile> opponentProfile)
    : isBot(kind == OpponentKind::Bot)
{
    SetOpponentProfile(std::move(opponentProfile));
    if (isBot) {
        isHost = engine::Random::Get().Bool();
        userDice = GameMatchHooks::DefaultDice();
        opponentDice = std::string(PeerIds::DEFAULT_DICE);
        // The generator receives this match while it is still being constructed, so the side and
        // the skins are set first. Without a generator the match still exists, with a 0-0 roll and
        // an empty turn.
        if (makeDiceGenerator) {
            diceGenerator = makeDiceGenerator(*this);
        }
        if (diceGenerator) {
            diceGenerator->GenerateDiceNumbers();
        } else {
            Logger::LogInconsistency("GM: a bot match without a dice generator");
        }
    }
    // Runs after SetOpponentProfile, so the hook gets the match's own confined copy and not the
    // caller's profile.
    if (profile && GameMatchHooks::loadOpponentPicture) {
        GameMatchHooks::loadOpponentPicture(*profile);
    }
}

GameMatch::GameMatch(std::string id, const backend::DataSnapshot& record)
    : matchId(std::move(id))
{
    // Must come first: the host test below and GetOpponentId both read the peers, and PeersOf
    // either returns exactly two or throws.
    peers = PeersOf(matchId);
    isHost = peers.front() == GameMatchHooks::UserId();
    if (!record.Exists()) {
        Refuse(matchId, "no record");
    }
    // The optional lets the record be built inside the try and used after it. A format error is
    // turned into a MatchRecordError with the same keys, and since Refuse throws, the value is
    // always set below.
    std::optional<MatchRecord> read;
    try {
        read.emplace(record);
    } catch (const DatabaseEntities::RecordFormatError& error) {
        Refuse(matchId, error.what(), error.Keys());
    }
    const MatchRecord& node = *read;
    if (!node.roll) {
        Refuse(matchId, "no roll");
    }
    const RollRecord& roll = *node.roll;
    dice.numbers = { roll.first, roll.second };
    dice.turn = roll.t;
    rollTimestamp = roll.ts;
    if (roll.rr) {
        dice.rerolls.emplace();
        // Each tie is stored as one number and widened to a pair: 3 then 5 becomes 3-3 then 5-5,
        // in the order NextReroll hands them out.
        for (const int tie : *roll.rr) {
            dice.rerolls->push_back({ tie, tie });
        }
    }

    const std::string opponentId = GetOpponentId();
    const auto opponentSkin = node.dice.find(opponentId);
    if (opponentSkin == node.dice.end()) {
        Refuse(matchId, "no dice entry of the opponent " + opponentId);
    }
    userDice = GameMatchHooks::DefaultDice();
    opponentDice = PeerIds::DiceId(opponentSkin->second);

    Logger::Log(fmt::format("GM: Roll: {}, {}, turn: {}, ts: {}, ties: {}", dice.numbers[0], dice.numbers[1],
        dice.turn, rollTimestamp, dice.rerolls ? dice.rerolls->size() : 0));
    Logger::Log(fmt::format("GM: IsHost: {}, Opponent: {}, OpponentDice: {}", isHost ? "True" : "False",
        opponentId, opponentDice));
}

GameMatch::~GameMatch() = default;

// A bot match has no peers and gets an empty string.
std::string GameMatch::GetOpponentId() const
{
    const std::string user = GameMatchHooks::UserId();
    for (const auto& peer : peers) {
        if (peer != user) {
            return peer;
        }
    }
    return peers.empty() ? std::string() : peers.front();
}

void GameMatch::Roll()
{
    if (isBot && diceGenerator) {
        diceGenerator->GenerateDiceNumbers();
    }
}

void GameMatch::SetOpponentProfile(std::shared_ptr<DatabaseEntities::Profile> opponentProfile)
{
    // Works on a copy so that the caller's profile keeps its own avatar and country. A null
    // argument skips this and clears the stored profile.
    if (opponentProfile) {
        auto confined = std::make_shared<DatabaseEntities::Profile>(*opponentProfile);
        confined->AvatarId = PeerIds::AvatarId(confined->AvatarId);
        confined->CountryCode = PeerIds::CountryCode(confined->CountryCode);
        opponentProfile = std::move(confined);
    }
    profile = std::move(opponentProfile);
}

std::string GameMatch::ToString() const
{
    return fmt::format("GameMatch({}, host {}, my turn {}, decided {}, finished {}, roll {}-{})",
        isBot ? "bot" : matchId, isHost, isMyTurn, turnDecided, gameFinished, dice.numbers[0],
        dice.numbers[1]);
}
