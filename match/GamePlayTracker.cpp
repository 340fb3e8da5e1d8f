// Gems during play, the crash-report keys, and the settlement of a game.
#include "match/GamePlayTracker.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "core/AppPreferences.h"
#include "core/Constants.h"
#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/LevelUpManager.h"
#include "core/Logger.h"
#include "match/Board.h"
#include "match/DoubleState.h"
#include "match/GameControllerView.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "match/MatchResult.h"
#include "platform/engine/CrashReporter.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/popup/Popup.h"

namespace {

// A percentage; the stored commission is held between 0 and this, so the share the winner keeps
// stays between 0 and 1.
constexpr int MAX_COMMISSION = 100;
// Compared with "greater than", so a side wins by bearing off its fifteenth and last checker.
constexpr int CHECKERS_TO_WIN = 14;
// The first of the loser's indices that lie in the winner's home board; the bar follows them.
constexpr int WINNER_HOME_IN_LOSER_NUMBERING = 19;

// Offered value -> gems; acceptances pay twice as much.
constexpr std::array<std::pair<int, int>, 6> OFFER_TABLE = { {
    { 2, 1 },
    { 4, 2 },
    { 8, 3 },
    { 16, 4 },
    { 32, 5 },
    { 64, 6 },
} };

void SetCrashKey(std::string_view key, std::string_view value)
{
    engine::CrashReporter::Get().SetCustomKey(key, value);
}

std::string Lower(std::string text)
{
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for bytes outside ASCII.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

// The number a label shows, its thousands separators left out; 0 when it shows none.
int ShownNumber(const ui::Label& label)
{
    std::string text = label.Text();
    // "1,250" becomes "1250", as the parser would otherwise have to cope with the separators that
    // the readable format adds.
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    const auto number = ExtensionMethods::ParseInvariantLong(text);
    // The value is held inside the range of int before the cast, so a huge number cannot wrap to a
    // negative one.
    return number ? static_cast<int>(std::clamp<std::int64_t>(*number, INT32_MIN, INT32_MAX)) : 0;
}

} // namespace

// An exact lookup: 8 gives 3 gems, and a value that is not in the table gives 0, which IncreaseGem
// then ignores.
int GamePlayTracker::OfferGems(int value)
{
    const auto found = std::find_if(
        OFFER_TABLE.begin(), OFFER_TABLE.end(), [value](const auto& entry) { return entry.first == value; });
    return found == OFFER_TABLE.end() ? 0 : found->second;
}

int GamePlayTracker::AcceptGems(int value)
{
    // Accepting an offer of 8 pays 2 * 3 = 6; an unknown value stays at 0.
    return 2 * OfferGems(value);
}

int GamePlayTracker::WinCountOf(const match::Board& position, int winner)
{
    const auto& won = position.checkers[static_cast<std::size_t>(winner)];
    const auto& lost = position.checkers[static_cast<std::size_t>(match::Board::GetOpposingPlayer(winner))];
    // A winner who has borne nothing off did not finish the game on the board, for instance when
    // the other side resigned early, so it counts as a single win whatever the position.
    if (won[match::Board::BEAR_OFF] == 0) {
        return 1;
    }
    for (int index = WINNER_HOME_IN_LOSER_NUMBERING; index <= match::Board::BAR; ++index) {
        if (lost[static_cast<std::size_t>(index)] > 0) {
            return 3;
        }
    }
    // Reached only when no losing checker was found above. A loser with nothing borne off gives 2;
    // with at least one off it is a single win.
    return lost[match::Board::BEAR_OFF] == 0 ? 2 : 1;
}

// Follows one game through two event streams. Local events earn gems and set crash keys; remote
// ones set crash keys and release number jumps held back during a redouble. Gains add up in
// gemsAffected as they happen, while their display may wait for a timer or a popup, and
// generateMatchResult reads that sum at the end. inTheDoubleState links both streams: it is set by
// an offer from either side, cleared by an acceptance, and makes a resignation in between count as
// a refusal.
GamePlayTracker::GamePlayTracker(engine::Handle<GameControllerView> controller)
    : gameController(std::move(controller))
{
    // Set only when empty, so a function installed earlier is left in place.
    if (!LevelUpManager::resultUserXP) {
        LevelUpManager::resultUserXP = &MatchResult::UserXPOf;
    }
    // The handlers are bound to this object's address, so the tracker must not be moved or copied
    // elsewhere while it is subscribed.
    localSubscription.Subscribe(
        Events::localEventHandlers, EventHandler::Of<&GamePlayTracker::handleEvent>(this));
    remoteSubscription.Subscribe(
        Events::remoteEventHandlers, EventHandler::Of<&GamePlayTracker::handleRemoteEvent>(this));
    // Blanks both keys, so a crash report does not carry values from the previous game.
    SetCrashKey(Logger::DOUBLE_STATE_KEY, "");
    SetCrashKey(Logger::WHOSE_TURN_KEY, "");
}

void GamePlayTracker::Unsubscribe()
{
    localSubscription.Unsubscribe();
    remoteSubscription.Unsubscribe();
}

// Besides ending the events, this drops the controller: delayed callbacks that still run find none
// and return, and generateMatchResult gives null.
void GamePlayTracker::Detach()
{
    Unsubscribe();
    gameController.Reset();
}

std::function<void()> GamePlayTracker::WhileAlive(std::function<void(GamePlayTracker&)> action)
{
    // The weak pointer watches lifeToken, which dies with the tracker; a callback that fires later
    // sees it expired and leaves the raw self pointer alone. Unsubscribing alone does not stop
    // these callbacks.
    return [self = this, alive = std::weak_ptr<const char>(lifeToken), action = std::move(action)] {
        if (!alive.expired()) {
            action(*self);
        }
    };
}

void GamePlayTracker::Later(double seconds, std::function<void(GamePlayTracker&)> action)
{
    ExtensionMethods::DoAfter(seconds, WhileAlive(std::move(action)));
}

void GamePlayTracker::AfterHide(engine::Handle<ui::Popup> popup, std::function<void(GamePlayTracker&)> action)
{
    ExtensionMethods::DoAfterHide(std::move(popup), WhileAlive(std::move(action)));
}

void GamePlayTracker::handleEvent(EventSender, int eventId, const std::any& data)
{
    const auto match = GameMatchHooks::CurrentMatch();
    GameControllerView* const controller = gameController.Get();
    // Any sign that the game is over ends both subscriptions for good: no match, no controller,
    // another scene, or one of the two closing events. Gems already scheduled are not cancelled
    // here; IncreaseGem makes its own checks.
    if (!match || controller == nullptr || !Constants::isGameplayScene() || eventId == Events::GAME_RESULT
        || eventId == Events::FORGET_CURRENT_MATCH) {
        Unsubscribe();
        return;
    }
    // May be null; the cube cases below then pay nothing.
    const auto cube = controller->GetDoubleState();
    switch (eventId) {
    case Events::TURN_CHANGED:
    case Events::TURN_DECIDED:
        SetCrashKey(
            Logger::WHOSE_TURN_KEY, match->isMyTurn ? Logger::WHOSE_TURN_USER : Logger::WHOSE_TURN_OPPONENT);
        break;
    case Events::DONE_CLICKED: {
        // Holds gems, not moves: two hits in one turn add KILL_MOVE_GEMS twice and are paid as one
        // increase with one animation.
        int kills = 0;
        for (const auto& record : Events::DataOf<Events::DONE_CLICKED>(data)) {
            if (record && GameMatchHooks::IsKillMove(*record)) {
                Logger::Log("GainingGemForKillMove, gems: " + std::to_string(KILL_MOVE_GEMS));
                kills += KILL_MOVE_GEMS;
            }
        }
        if (kills > 0) {
            Later(KILL_MOVE_GEMS_DELAY,
                [kills](GamePlayTracker& self) { self.IncreaseGem(kills, nullptr, GemCounter::Animate); });
        }
        break;
    }
    case Events::OPPONENT_MOVES_BLOCKED:
        Logger::Log("GainingGemForNoMove");
        // The popup is looked up when the delay ends and not now, so the jump waits for the notice
        // as it stands at that time.
        Later(NO_MOVE_GEMS_DELAY, [](GamePlayTracker& self) {
            const auto* view = self.gameController.Get();
            self.IncreaseGem(
                NO_MOVE_GEMS, view ? view->GetMoveUnavailablePopup() : nullptr, GemCounter::Animate);
        });
        break;
    case Events::DICE_ROLLED: {
        const auto& slots = Events::DataOf<Events::DICE_ROLLED>(data);
        // turnDecided keeps out ties of the opening roll, and the range check keeps out equal
        // slots that hold no die face.
        if (match->turnDecided && match->isMyTurn && slots[0] == slots[1] && slots[0] >= 1 && slots[0] <= 6) {
            Logger::Log(fmt::format("GainingGemBecauseOfIdenticalDices, DiceNumber: {}, gems: {}", slots[0],
                IDENTICAL_DICE_GEMS));
            Later(IDENTICAL_DICE_GEMS_DELAY, [](GamePlayTracker& self) {
                const auto* view = self.gameController.Get();
                self.IncreaseGem(IDENTICAL_DICE_GEMS, view ? view->GetMoveUnavailablePopup() : nullptr,
                    GemCounter::Animate);
            });
        }
        break;
    }
    // Handles the negated id; the plain DOUBLE_CLICKED is a different value and falls to the
    // default.
    case -Events::DOUBLE_CLICKED:
        inTheDoubleState = true;
        if (cube) {
            // The offered value is the cube's next one: an offer of 4 pays 2 gems.
            GrantCubeGems(OfferGems(cube->NextMultiplier), "GainingGemBecauseOfOfferingDouble",
                cube->NextMultiplier, nullptr, GemCounter::Animate);
        }
        break;
    case Events::DOUBLE_OFFER_ACCEPTED:
        SetCrashKey(Logger::DOUBLE_STATE_KEY, Logger::USER_ACCEPTED_DOUBLE);
        if (cube) {
            const auto respond = controller->GetRespondDoublePanel();
            // If the answer panel is still on show, the number jump waits until it hides;
            // otherwise it plays at once. The gems are counted now in both cases.
            GrantCubeGems(AcceptGems(cube->NextMultiplier), "GainingGemBecauseOfAcceptingDouble",
                cube->NextMultiplier, ExtensionMethods::IsOnShow(respond) ? respond : nullptr,
                GemCounter::Animate);
        }
        break;
    case Events::DOUBLE_OFFER_REDOUBLED:
        SetCrashKey(Logger::DOUBLE_STATE_KEY, Logger::USER_REDOUBLED_DOUBLE);
        if (cube) {
            // A redouble also accepts the offer, so it pays the acceptance gems, but the jump is
            // kept in reserve until the opponent accepts in turn.
            GrantCubeGems(AcceptGems(cube->NextMultiplier), "GainingGemBecauseOfAcceptingDouble",
                cube->NextMultiplier, nullptr, GemCounter::Reserve);
        }
        break;
    case Events::DOUBLE_OFFER_ACCEPT_CLICKED:
        SetCrashKey(Logger::DOUBLE_STATE_KEY, Logger::USER_ACCEPTED_DOUBLE);
        inTheDoubleState = false;
        break;
    case Events::RESIGN_CLICKED:
        // Resigning while an offer is open is how a double gets refused, so the key records a
        // refusal.
        if (inTheDoubleState) {
            SetCrashKey(Logger::DOUBLE_STATE_KEY, Logger::USER_REJECTED_DOUBLE);
        }
        break;
    default:
        break;
    }
}

void GamePlayTracker::handleRemoteEvent(EventSender, int eventId, const std::any& data)
{
    // Outside the gameplay scene the event is only skipped; the subscription stays, unlike in
    // handleEvent.
    if (!Constants::isGameplayScene()) {
        return;
    }
    switch (eventId) {
    case Events::O_DOUBLE_OFFERED:
        SetCrashKey(Logger::DOUBLE_STATE_KEY, Logger::OPPONENT_OFFERRED_DOUBLE);
        inTheDoubleState = true;
        break;
    case Events::O_DOUBLE_OFFER_RESPONSE: {
        const int answer = Events::DataOf<Events::O_DOUBLE_OFFER_RESPONSE>(data);
        if (answer == 1) {
            SetCrashKey(Logger::DOUBLE_STATE_KEY, Logger::OPPONENT_ACCEPTED_DOUBLE);
            inTheDoubleState = false;
            // The oldest jump held back by a redouble is played once the offer panel has hidden.
            // An answer of 2 leaves both the queue and the double state as they are, since the
            // exchange goes on.
            if (!reservedJumps.empty()) {
                const int reserved = reservedJumps.front();
                reservedJumps.pop_front();
                const auto* view = gameController.Get();
                AfterHide(view ? view->GetOfferDoublePanel() : nullptr,
                    [reserved](GamePlayTracker& self) { self.Animate(reserved); });
            }
        } else if (answer == 2) {
            SetCrashKey(Logger::DOUBLE_STATE_KEY, Logger::OPPONENT_REDOUBLED_DOUBLE);
        } else if (answer == -1) {
            SetCrashKey(Logger::DOUBLE_STATE_KEY, Logger::OPPONENT_REJECTED_DOUBLE);
        }
        break;
    }
    case Events::O_RESIGNED:
        if (inTheDoubleState) {
            SetCrashKey(Logger::DOUBLE_STATE_KEY, Logger::OPPONENT_REJECTED_DOUBLE);
        }
        break;
    default:
        break;
    }
}

void GamePlayTracker::GrantCubeGems(
    int gems, std::string_view reason, int value, engine::Handle<ui::Popup> popup, GemCounter counter)
{
    Logger::Log(fmt::format("{}, Double: {}, gems: {}", reason, value, gems));
    IncreaseGem(gems, std::move(popup), counter);
}

void GamePlayTracker::IncreaseGem(int count, engine::Handle<ui::Popup> popup, GemCounter counter)
{
    // Checked again here because most calls arrive after a delay, when the game may have been
    // left.
    if (count <= 0 || !gameController || !Constants::isGameplayScene()) {
        return;
    }
    // Counted before any animation, so the settlement includes gems whose jump is still waiting or
    // never plays.
    gemsAffected += count;
    Events::ariseHandlers<Events::GEMS_GAINED>(this, count);
    if (counter == GemCounter::Reserve) {
        reservedJumps.push_back(count);
    } else if (popup) {
        AfterHide(std::move(popup), [count](GamePlayTracker& self) { self.Animate(count); });
    } else {
        Animate(count);
    }
}

void GamePlayTracker::Animate(int)
{
    const auto* controller = gameController.Get();
    if (controller == nullptr || !Constants::isGameplayScene()) {
        return;
    }
    if (const auto counter = controller->GetGemBalanceText()) {
        const auto profile = GameMatchHooks::Profile();
        // Aims at the balance plus all gains of this game, not just this jump: with a balance of
        // 120 and 5 gained so far the target is 125. Jumps that overlap therefore end on the same
        // total.
        const int target = (profile ? profile->GemBalance : 0) + gemsAffected;
        // Starts from the number now on the label, so a jump that interrupts another goes on from
        // where it was.
        ExtensionMethods::AnimateNumber({ counter }, ShownNumber(*counter), target, COUNTER_SECONDS,
            COUNTER_DELAY, [](int value) { return ExtensionMethods::ToReadableFormat(value); });
    }
    if (const auto bonus = controller->GetGemBonusPopup()) {
        bonus->Show();
    }
    Later(BALANCE_POPUP_DELAY, [](GamePlayTracker& self) {
        const auto* view = self.gameController.Get();
        // Controller and scene may have changed during the delay, so both are tested anew.
        if (view != nullptr && Constants::isGameplayScene()) {
            if (const auto balance = view->GetGemBalancePopup()) {
                balance->Show();
            }
        }
    });
}

std::shared_ptr<MatchResult> GamePlayTracker::generateMatchResult(GameEnd end) const
{
    const auto match = GameMatchHooks::CurrentMatch();
    const auto* controller = gameController.Get();
    if (!match || controller == nullptr) {
        return nullptr;
    }
    const match::Board position = controller->GetPosition();
    const int userOff = position.checkers[match::Board::PLAYER_USER][match::Board::BEAR_OFF];
    const int opponentOff = position.checkers[match::Board::PLAYER_OPPONENT][match::Board::BEAR_OFF];

    auto result = std::make_shared<MatchResult>();
    // The causes are tried in order, a resignation before a penalty and a penalty before the
    // checkers, so one cause alone decides the winner.
    if (end.userResigned) {
        result->opponentWon = true;
    } else if (end.opponentResigned) {
        result->userWon = true;
    } else if (end.penaltyFinished) {
        // A penalty goes against the side whose turn it is.
        result->userWon = !match->isMyTurn;
        result->opponentWon = match->isMyTurn;
    } else {
        result->userWon = userOff > CHECKERS_TO_WIN;
        result->opponentWon = opponentOff > CHECKERS_TO_WIN;
    }
    Logger::Log("GPT: OffCounts:User: " + std::to_string(userOff));
    Logger::Log("GPT: OffCounts:Opponent: " + std::to_string(opponentOff));
    Logger::Log(std::string("GPT: IsInDoubleState: ") + TrueFalse(inTheDoubleState));

    // A refused or still open double always settles as a single win. Otherwise the position
    // decides; if the user has not won, the opponent is taken as the winner.
    result->winCount = end.doubleRejected || inTheDoubleState
        ? 1
        : WinCountOf(position, result->userWon ? match::Board::PLAYER_USER : match::Board::PLAYER_OPPONENT);

    const auto cube = controller->GetDoubleState();
    const std::int64_t stake = cube ? cube->coinsOnBet : 0;
    // The winner's own stake plus one stake for each win count: 100 on bet and a double win give
    // 100 * (1 + 2) = 300.
    const std::int64_t pot = stake * (1 + result->winCount);
    Logger::Log("GPT: WinnerCoins: " + std::to_string(pot));

    result->board = controller->GetBoardPlayed();
    // The id is lowered first, so its letter case does not matter; the free board pays the whole
    // pot without commission.
    if (Lower(result->board.ID) == FREE_BOARD_ID) {
        result->winnerCoins = MatchResult::ClampCoins(pot);
    } else {
        const int commission
            = std::clamp(AppPreferences::GetInt(COMMISSION_KEY, DEFAULT_COMMISSION), 0, MAX_COMMISSION);
        // Single precision, as every device of the game has always computed it.
        const float kept = 1.0F - static_cast<float>(commission) / 100.0F;
        // A pot of 200 at 25 percent gives 200 * 0.75 = 150, and fractions are cut off. Above
        // 16,777,216 a float no longer holds every whole number, so switching to double would give
        // results that differ from the other device's.
        result->winnerCoins
            = MatchResult::ClampCoins(static_cast<std::int64_t>(static_cast<float>(pot) * kept));
    }
    Logger::Log("GPT: WinnerCoinsAfterCommission: " + std::to_string(result->winnerCoins));

    // Taken from the pot before commission: of a pot of 300 the winner gets 300 XP and the loser
    // 150.
    result->userXPs = result->opponentWon ? static_cast<std::int64_t>(static_cast<float>(pot) / 2.0F) : pot;
    result->userGems = gemsAffected;
    // A copy, so later changes to the cube do not alter the result.
    result->doubleState = cube ? std::make_shared<DoubleState>(*cube) : nullptr;

    result->match = match;
    result->matchId = match->matchId;
    result->isHost = match->isHost;
    result->isBot = match->isBot;
    result->matchesDatabase = Constants::GetMatchDatabase();
    return result;
}
