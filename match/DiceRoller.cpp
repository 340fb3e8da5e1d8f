// The roll routine, the dice slots and the rings.
#include "match/DiceRoller.h"

#include "core/Backgammon.h"
#include "core/Constants.h"
#include "core/Events.h"
#include "core/Logger.h"
#include "match/BoardView.h"
#include "match/DiceRollAnimation.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "match/MoveController.h"
#include "platform/engine/CrashReporter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Wait.h"
#include "platform/render/world/Transform.h"

namespace {

// Runs a roll from the first picture to the last used die. Roll starts RollRoutine, which clears
// the slots, shows the dice, waits for the tumble and calls setNumbers; that fills the slots,
// generates the plays and raises DICE_ROLLED. MarkNumberAsDone and MarkAsEaten then use up slots,
// unmark gives one back, and RefreshDiceStates lights the rings of playable dice. Slots and rings
// share an index, so both must be filled in the same order. Bus events reset the rolled flag, hide
// the dice or end the subscription.
DiceRoller::DiceInfo MakeInfo(engine::SceneObject* side, bool opponent)
{
    DiceRoller::DiceInfo info;
    info.isOpponentDice = opponent;
    if (side == nullptr) {
        return info;
    }
    info.dices = side->GetComponent<Dices>();
    info.dice = side->FindChild("Dice");
    if (engine::SceneObject* dice = info.dice.Get()) {
        info.initialPosition = render::Transform::Of(*dice).Position();
        info.animation = dice->GetComponent<DiceRollAnimation>();
    }
    return info;
}

// An empty handle is skipped, so callers may pass rings that this roll never bound.
void SetActive(const engine::Handle<engine::SceneObject>& object, bool active)
{
    if (engine::SceneObject* shown = object.Get()) {
        shown->SetActive(active);
    }
}

// True while the slot holds a number still to be played; both the used mark and the unfilled mark
// count as not in use.
bool InUse(int slot)
{
    return slot != DiceRoller::DONE && slot != DiceRoller::UNDEFINED;
}

// The id when it names a skin we have, else the default skin.
std::shared_ptr<render::Texture> SkinTexture(const std::string& id)
{
    if (auto texture = Backgammon::LoadDiceTexture(id)) {
        return texture;
    }
    return Backgammon::LoadDiceTexture(DiceRoller::DEFAULT_USER_DICE);
}

} // namespace

DiceRoller::DiceRoller(BoardView& controller)
    : gameController(controller)
{
    engine::SceneObject* const container = controller.dicesContainer.Get();
    const std::size_t children = container != nullptr ? container->ChildCount() : 0;
    Logger::Log("DR:DC: Examining: " + std::to_string(children));
    for (std::size_t i = 0; i < children; ++i) {
        Logger::Log("DR:DCChild: " + container->GetChild(i).Name());
    }
    // Without the container both infos stay empty. A roll then shows nothing, but RollRoutine
    // still goes on to fill the slots.
    if (container != nullptr) {
        opponentDiceInfo = MakeInfo(container->FindChild("OpponentDice"), true);
        userDiceInfo = MakeInfo(container->FindChild("UserDice"), false);
    }
}

DiceRoller::~DiceRoller()
{
    Release();
    // The routine works on this object's members while it runs under the controller, so it has to
    // be stopped before they go away.
    rolling.Stop();
}

void DiceRoller::Start()
{
    HideAll();
    Subscribe();
}

void DiceRoller::Release()
{
    Unsubscribe();
}

void DiceRoller::Subscribe()
{
    // Removing first keeps a repeated Start from registering the handlers on top of an earlier
    // registration.
    Unsubscribe();
    Events::localEventHandlers.Add(EventHandler::Of<&DiceRoller::handleEvent>(this));
    Events::remoteEventHandlers.Add(EventHandler::Of<&DiceRoller::handleRemoteEvent>(this));
}

void DiceRoller::Unsubscribe()
{
    Events::localEventHandlers.Remove(EventHandler::Of<&DiceRoller::handleEvent>(this));
    Events::remoteEventHandlers.Remove(EventHandler::Of<&DiceRoller::handleRemoteEvent>(this));
}

void DiceRoller::Roll(int hostDice, int guestDice, bool opening)
{
    if (!Constants::isGameplayScene() || !gameController) {
        return;
    }
    // A second routine would clear the slots and restart the dice under the first one, so the
    // later roll is dropped, not queued.
    if (IsRolling()) {
        Logger::LogWarning("DR: Roll ignored, the dice are still rolling");
        return;
    }
    rolling = engine::StartRoutine(
        engine::Handle<engine::Component>(gameController.Get()), RollRoutine(hostDice, guestDice, opening));
}

// The body starts a frame after Roll, so scene and match are checked again here. The slots are
// emptied before that check: if the match is gone they stay UNDEFINED and nobody can play the
// previous roll's numbers.
engine::Routine DiceRoller::RollRoutine(int first, int second, bool opening)
{
    co_await engine::NextFrame();
    diceNumbers = { UNDEFINED, UNDEFINED, UNDEFINED, UNDEFINED };
    ringsBoundToNumbers = {};
    const std::shared_ptr<GameMatch> match = GameMatchHooks::CurrentMatch();
    if (!Constants::isGameplayScene() || match == nullptr) {
        co_return;
    }
    isDoubleDice = first == second;
    firstRoll = opening;
    // Raised while isDiceRolled still has its previous value, although the slots are already
    // cleared.
    Events::ariseHandlers<Events::DICE_ROLL_STARTED>(this, { first, second });
    isDiceRolled = false;
    HideAll();
    if (!opening) {
        LoadDynamicTextures();
    }
    subjectDice = nullptr;
    DiceInfo* waitFor = nullptr;
    if (opening) {
        // The opening roll arrives as host die, guest die. For a guest with a roll of 5 and 2, the
        // user's die is the second number, 2, and the opponent's is 5.
        const int user = match->isHost ? first : second;
        const int opponent = match->isHost ? second : first;
        ShowSingle(userDiceInfo, user);
        ShowSingle(opponentDiceInfo, opponent);
        // Both clips start together and share one duration, so waiting for the user's is enough.
        waitFor = &userDiceInfo;
    } else {
        DiceInfo& side = match->isMyTurn ? userDiceInfo : opponentDiceInfo;
        ShowPair(side, first, second);
        subjectDice = &side;
        // Rings are bound only for the user's own roll. On the opponent's turn the handles stay
        // empty and marking a die touches no ring.
        if (match->isMyTurn) {
            BindRings(isDoubleDice);
        }
        waitFor = &side;
    }
    if (!waitFor->animation) {
        // Without the roll's picture the game still goes on.
        Logger::LogInconsistency("DiceRoller AnimationNull???");
    } else {
        // A named wait: a capturing lambda inside the co_await expression itself is destroyed
        // twice by the compiler we build with.
        engine::Wait settled = engine::WaitWhile(
            [animation = waitFor->animation] { return animation && animation->IsPlaying(); });
        // The handle is tested before IsPlaying, so the wait also ends if the animation no longer
        // exists.
        co_await settled;
    }
    // The scene can change during the tumble; the slots then stay UNDEFINED and no DICE_ROLLED is
    // raised.
    if (Constants::isGameplayScene()) {
        setNumbers(first, second);
    }
}

// Uses the secondary die for the side's only number and hides the primary with its shadow. The
// numbers are recorded even when the dice component is missing.
void DiceRoller::ShowSingle(DiceInfo& info, int number)
{
    info.primaryNumber = number;
    info.secondaryNumber = number;
    info.remainMoves = 0;
    Dices* const dices = info.dices.Get();
    if (dices == nullptr) {
        return;
    }
    SetActive(info.dice, true);
    SetActive(dices->primaryDice, false);
    SetActive(dices->primaryShadow, false);
    SetActive(dices->secondaryDice, true);
    SetActive(dices->secondaryShadow, true);
    // The number must be stored before Play, because the animation reads it from Dices for the
    // flicker and for the face it settles on.
    dices->ShowNumber(Dices::Die::Secondary, number);
    if (DiceRollAnimation* animation = info.animation.Get()) {
        animation->Play(info.isOpponentDice ? dices->diceRollOpponent : dices->diceRollHost);
    }
}

void DiceRoller::ShowPair(DiceInfo& info, int primary, int secondary)
{
    info.primaryNumber = primary;
    info.secondaryNumber = secondary;
    // A roll of 3 and 3 gives 4 moves, a roll of 3 and 5 gives 2.
    info.remainMoves = primary == secondary ? 4 : 2;
    Dices* const dices = info.dices.Get();
    if (dices == nullptr) {
        return;
    }
    SetActive(info.dice, true);
    for (const auto* part :
        { &dices->primaryDice, &dices->primaryShadow, &dices->secondaryDice, &dices->secondaryShadow }) {
        SetActive(*part, true);
    }
    dices->ShowNumber(Dices::Die::Primary, primary);
    dices->ShowNumber(Dices::Die::Secondary, secondary);
    if (DiceRollAnimation* animation = info.animation.Get()) {
        animation->Play(info.isOpponentDice ? dices->diceRollOpponent : dices->diceRollHost);
    }
}

// Puts each ring at the index of the slot it stands for. A plain roll uses the first ring of each
// die for slots 0 and 1; a double gives slots 0 and 1 to the primary die and slots 2 and 3 to the
// secondary.
void DiceRoller::BindRings(bool isDouble)
{
    const Dices* const dices = userDiceInfo.dices.Get();
    if (dices == nullptr) {
        return;
    }
    ringsBoundToNumbers[0] = dices->Ring(Dices::Die::Primary, 1);
    if (isDouble) {
        ringsBoundToNumbers[1] = dices->Ring(Dices::Die::Primary, 2);
        ringsBoundToNumbers[2] = dices->Ring(Dices::Die::Secondary, 1);
        ringsBoundToNumbers[3] = dices->Ring(Dices::Die::Secondary, 2);
    } else {
        ringsBoundToNumbers[1] = dices->Ring(Dices::Die::Secondary, 1);
    }
}

void DiceRoller::HideAll()
{
    for (DiceInfo* info : { &userDiceInfo, &opponentDiceInfo }) {
        SetActive(info->dice, false);
        if (const Dices* dices = info->dices.Get()) {
            for (const Dices::Die die : { Dices::Die::Primary, Dices::Die::Secondary }) {
                for (int ring = 1; ring <= 2; ++ring) {
                    // The rings are switched off one by one as well, since a ring left active
                    // would appear again when its dice are next shown.
                    if (engine::SceneObject* shown = dices->Ring(die, ring)) {
                        shown->SetActive(false);
                    }
                }
            }
        }
    }
}

void DiceRoller::setNumbers(int first, int second)
{
    if (GameMatchHooks::LiveMatch() == nullptr || !Constants::isGameplayScene()) {
        return;
    }
    const bool isDouble = first == second;
    // A roll of 6 and 2 becomes { 6, 2, -1, -1 }, and a roll of 4 and 4 becomes { 4, 4, 4, 4 }.
    diceNumbers = { first, second, isDouble ? first : UNDEFINED, isDouble ? first : UNDEFINED };
    isDiceRolled = true;
    if (gameController && gameController->moveController != nullptr) {
        // The plays must exist before DICE_ROLLED is raised: this class's own handler asks the
        // move controller whether any move is available.
        gameController->moveController->GeneratePlays();
    }
    Logger::Log("InvokingDiceRolled");
    Events::ariseHandlers<Events::DICE_ROLLED>(this, diceNumbers);
    // Comes after the slots and plays are ready, because a ring is lit only for a number the move
    // controller finds movable.
    RefreshDiceStates();
}

// The first two slots must be DONE, not merely out of use, so the UNDEFINED slots before a roll do
// not count as finished. The last two may be UNDEFINED, as they are after a roll that is not a
// double.
bool DiceRoller::IsAllDone() const
{
    return diceNumbers[0] == DONE && diceNumbers[1] == DONE && !InUse(diceNumbers[2])
        && !InUse(diceNumbers[3]);
}

// Searches from the last slot down, so a double of 3 goes from { 3, 3, 3, 3 } to { 3, 3, 3, 0 }
// and the rings go out in reverse order. If no slot holds the number, the mark keeps index -1 and
// unmark ignores it.
DiceRoller::Mark DiceRoller::MarkNumberAsDone(int number)
{
    Mark mark;
    mark.number = number;
    mark.affectedDiceInfo = subjectDice;
    for (int slot = 3; slot >= 0; --slot) {
        const auto index = static_cast<std::size_t>(slot);
        if (diceNumbers[index] == number) {
            diceNumbers[index] = DONE;
            SetActive(ringsBoundToNumbers[index], false);
            mark.index = slot;
            break;
        }
    }
    // Using the last die ends the roll; unmark sets the flag again.
    if (IsAllDone()) {
        isDiceRolled = false;
    }
    return mark;
}

std::optional<DiceRoller::Mark> DiceRoller::MarkAsEaten(int sourcePoint)
{
    // Points 19 to 24 count back from 25, lower ones are the distance themselves: point 22 is 3
    // away, point 4 is 4 away. With 6 and 5 unused, point 22 takes the 5. If every unused die is
    // too small, nothing is marked.
    const int distance = sourcePoint >= 19 ? 25 - sourcePoint : sourcePoint;
    std::optional<int> chosen;
    for (const int slot : diceNumbers) {
        if (InUse(slot) && slot >= distance && (!chosen || slot < *chosen)) {
            chosen = slot;
        }
    }
    if (!chosen) {
        return std::nullopt;
    }
    return MarkNumberAsDone(*chosen);
}

// Puts the number back in the very slot it came from, so slot and ring still match. The ring is
// lit directly, without asking whether the number is movable; RefreshDiceStates settles that.
void DiceRoller::unmark(const Mark& mark)
{
    if (!mark.IsValid() || mark.index > 3) {
        return;
    }
    const auto index = static_cast<std::size_t>(mark.index);
    diceNumbers[index] = mark.number;
    isDiceRolled = true;
    SetActive(ringsBoundToNumbers[index], true);
}

// Used slots keep their mark after the turn's last die, so this stays true until the marks are
// taken back or the next roll clears the slots.
bool DiceRoller::MadeAnyMove() const
{
    for (const int slot : diceNumbers) {
        if (slot == DONE) {
            return true;
        }
    }
    return false;
}

void DiceRoller::RefreshDiceStates()
{
    const std::shared_ptr<GameMatch> match = GameMatchHooks::LiveMatch();
    if (match == nullptr) {
        // With no live match there is nothing left to follow, so the roller leaves both channels.
        Unsubscribe();
        return;
    }
    if (!match->isMyTurn || !match->turnDecided) {
        return;
    }
    const MoveController* const moves = gameController ? gameController->moveController : nullptr;
    for (std::size_t i = 0; i < diceNumbers.size(); ++i) {
        // Without a move controller every bound ring goes dark. Both dice of a double can stay
        // lit, since each slot is judged on its own.
        const bool usable = InUse(diceNumbers[i]) && moves != nullptr && moves->IsDiceMovable(diceNumbers[i]);
        SetActive(ringsBoundToNumbers[i], usable);
    }
}

// Takes the skins from the current match, or the defaults without one. An id that cannot be loaded
// falls back to the user's default skin on either side.
void DiceRoller::LoadDynamicTextures()
{
    const std::shared_ptr<GameMatch> match = GameMatchHooks::CurrentMatch();
    const std::string user = match != nullptr ? match->userDice : DEFAULT_USER_DICE;
    const std::string opponent = match != nullptr ? match->opponentDice : DEFAULT_OPPONENT_DICE;
    if (Dices* dices = userDiceInfo.dices.Get()) {
        dices->SetSkin(SkinTexture(user));
    }
    if (Dices* dices = opponentDiceInfo.dices.Get()) {
        dices->SetSkin(SkinTexture(opponent));
    }
}

void DiceRoller::handleEvent(EventSender, int eventId, const std::any&)
{
    const std::shared_ptr<GameMatch> match = GameMatchHooks::LiveMatch();
    switch (eventId) {
    case Events::TURN_CHANGED:
        isDiceRolled = false;
        break;
    case Events::GAME_RESULT:
    case Events::FORGET_CURRENT_MATCH:
        // After this neither channel reaches the roller until Start is called again.
        Logger::Log("DR: RemovingListener");
        Unsubscribe();
        break;
    case Events::CHECKER_MOVED:
        RefreshDiceStates();
        break;
    case Events::DONE_CLICKED:
        isDiceRolled = false;
        HideAll();
        LoadDynamicTextures();
        // A missing opponent component means the board's dice are gone, so the roller reports it
        // and stops listening.
        if (!opponentDiceInfo.IsPresent()) {
            Logger::LogWarning("InconsistencyDetected: DiceRoller:89");
            engine::CrashReporter::Get().Log("InconsistencyDetected: DiceRoller:89");
            Unsubscribe();
        }
        break;
    case Events::MOVE_BLOCKED:
        if (match != nullptr) {
            Logger::Log("DR: MoveBlocked: " + match->ToString());
            // The rolled flag is dropped only on the user's turn against a bot; in other matches a
            // blocked move leaves it set.
            if (match->isBot && match->isMyTurn) {
                isDiceRolled = false;
            }
        }
        break;
    case Events::DICE_ROLLED: {
        const MoveController* const moves = gameController ? gameController->moveController : nullptr;
        if (match == nullptr || moves == nullptr) {
            break;
        }
        // Tests the two numbers held by the match, not the slots, which may already carry used
        // marks.
        const std::array<int, 2> roll = match->dice.numbers;
        if (!moves->AnyMoveAvailable(true, roll)) {
            Logger::Log("DR: MoveBlocked22: " + match->ToString());
            if (match->isBot && match->isMyTurn) {
                isDiceRolled = false;
            }
        }
        break;
    }
    default:
        break;
    }
}

void DiceRoller::handleRemoteEvent(EventSender, int eventId, const std::any&)
{
    if (eventId == Events::O_RESIGNED) {
        Unsubscribe();
    }
}
