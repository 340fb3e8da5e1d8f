// Shows each roll on the board and keeps its four dice slots: the numbers to play (a double fills
// all four), marked 0 as they are used, so that the rules engine and the move controller read them.
// Roll animates the dice of the side to move (one die per side at the opening roll), then fills
// the slots, has the move controller find the legal plays and raises DICE_ROLLED. Rings around the
// user's dice show which can still be played; each side's dice wear that player's skin.
//
// The scene controller makes it at its wake, links it into the BoardView, calls Start at its
// start and Release (or destroys it) at its end.
#pragma once

#include <any>
#include <array>
#include <optional>
#include <string>

#include "core/EventSender.h"
#include "match/Dices.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/render/world/Vec3.h"

class BoardView;
class DiceRollAnimation;

class DiceRoller {
public:
    static constexpr int UNDEFINED = -1;
    static constexpr int DONE = 0;
    // The skins without a match, and the one a refused or missing skin falls back to.
    static constexpr const char* DEFAULT_USER_DICE = "d-01";
    static constexpr const char* DEFAULT_OPPONENT_DICE = "d-02";

    // One side's dice.
    struct DiceInfo {
        engine::Handle<engine::SceneObject> dice;
        engine::Handle<Dices> dices;
        render::Vec3 initialPosition;
        engine::Handle<DiceRollAnimation> animation;
        int primaryNumber = 0;
        int secondaryNumber = 0;
        // 4 for a double, 2 otherwise, 0 while a single die is shown.
        int remainMoves = 0;
        bool isOpponentDice = false;

        bool IsPresent() const { return static_cast<bool>(dices); }
    };

    // What taking back a used die needs.
    struct Mark {
        int index = -1;
        int number = 0;
        DiceInfo* affectedDiceInfo = nullptr;

        bool IsValid() const { return index >= 0 && number > 0; }
    };

    explicit DiceRoller(BoardView& gameController);
    ~DiceRoller();
    DiceRoller(const DiceRoller&) = delete;
    DiceRoller& operator=(const DiceRoller&) = delete;

    // Hides the dice and rings and joins both bus channels.
    void Start();
    void Release();

    // Shows a roll; ignored outside the gameplay scene and while the previous roll still animates.
    void Roll(int hostDice, int guestDice, bool firstRoll);
    bool IsRolling() const { return rolling.IsRunning(); }

    bool IsAllDone() const;
    Mark MarkNumberAsDone(int number);
    // The die for bearing a checker off that point: the smallest unused die not below the distance.
    std::optional<Mark> MarkAsEaten(int sourcePoint);
    void unmark(const Mark& mark);
    void RefreshDiceStates();
    bool MadeAnyMove() const;
    bool CanUndo() const { return MadeAnyMove(); }
    void LoadDynamicTextures();

    void handleEvent(EventSender sender, int eventId, const std::any& data);
    void handleRemoteEvent(EventSender sender, int eventId, const std::any& data);

    std::array<int, 4> diceNumbers{ UNDEFINED, UNDEFINED, UNDEFINED, UNDEFINED };
    std::array<engine::Handle<engine::SceneObject>, 4> ringsBoundToNumbers;
    bool isDiceRolled = false;
    bool firstRoll = false;
    bool isDoubleDice = false;
    DiceInfo opponentDiceInfo;
    DiceInfo userDiceInfo;
    DiceInfo* subjectDice = nullptr;

private:
    engine::Routine RollRoutine(int first, int second, bool opening);
    void setNumbers(int first, int second);
    void HideAll();
    void ShowPair(DiceInfo& info, int primary, int secondary);
    void ShowSingle(DiceInfo& info, int number);
    void BindRings(bool isDouble);
    void Subscribe();
    void Unsubscribe();

    engine::Handle<BoardView> gameController;
    engine::RoutineHandle rolling;
};
