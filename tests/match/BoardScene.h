// A gameplay board on the headless engine for tests and benchmarks: the gameplay scene loaded, the
// UI installed with a recording renderer (or another), the board built with a position, the dice roller and
// the move controller linked as the scene controller links them, and a match the test steers. Pointer helpers
// press, hold, move and release at a point's checkers between frames.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "BoardText.h"
#include "core/ActionQueue.h"
#include "core/Constants.h"
#include "core/Events.h"
#include "match/BoardSceneBuilder.h"
#include "match/BoardView.h"
#include "match/CheckerInfo.h"
#include "match/DiceRoller.h"
#include "match/MatchHooks.h"
#include "match/MoveController.h"
#include "match/MoveRecord.h"
#include "platform/engine/TestDriver.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiSystem.h"

namespace match::test {

class FakeMatch : public MatchStatus {
public:
    bool isHost() const override { return host; }
    bool isBot() const override { return bot; }
    bool isMyTurn() const override { return myTurn; }
    bool turnDecided() const override { return decided; }
    bool gameFinished() const override { return finished; }
    std::string userDice() const override { return userSkin; }
    std::string opponentDice() const override { return opponentSkin; }
    std::array<int, 2> rollNumbers() const override { return roll; }
    std::string ToString() const override { return "FakeMatch"; }

    bool host = true;
    bool bot = true;
    bool myTurn = true;
    bool decided = true;
    bool finished = false;
    std::string userSkin = "d-01";
    std::string opponentSkin = "d-02";
    std::array<int, 2> roll{ 0, 0 };
};

// Counts the events of one id raised on the local channel while it lives.
class EventCount {
public:
    explicit EventCount(int eventId)
        : id(eventId)
    {
        Events::localEventHandlers.Add(
            EventHandler(this, &tag, [this](EventSender, int raised, const std::any& data) {
                if (raised == id) {
                    ++count;
                    last = data;
                }
            }));
    }
    ~EventCount() { Events::localEventHandlers.Remove(EventHandler(this, &tag, {})); }
    EventCount(const EventCount&) = delete;
    EventCount& operator=(const EventCount&) = delete;

    int id;
    int count = 0;
    std::any last;

private:
    static inline const char tag = 0;
};

class BoardScene {
public:
    static constexpr std::string_view OPENING = "u:24x2,13x5,8x3,6x5 o:24x2,13x5,8x3,6x5";

    explicit BoardScene(std::string_view position = OPENING,
        std::unique_ptr<render::HeadlessRenderer> headless = std::make_unique<render::HeadlessRenderer>())
        : BoardScene(ParseBoard(position), std::move(headless))
    {
    }
    // Any renderer (the benchmarks draw with the banded one); `headless` is set when it records.
    BoardScene(const Board& position, std::unique_ptr<render::Renderer> output)
        : renderer(std::move(output))
        , headless(dynamic_cast<render::HeadlessRenderer*>(renderer.get()))
        , ui(ui::UiSystem::Install(*renderer))
    {
        MatchHooks::currentMatch = [this] { return &match; };
        driver.Scenes().Register(
            std::string(Constants::GAMEPLAY_SCENE), Constants::GAMEPLAY_SCENE_INDEX, [](engine::Scene&) {});
        driver.Scenes().Load(std::string(Constants::GAMEPLAY_SCENE));
        BoardSceneBuilder::CreateCamera();
        queue = &engine::SceneObject::Create("ActionQueue").AddComponent<ActionQueue>();
        view = &BoardSceneBuilder::Build();
        view->match = &match;
        view->CreateTrays();
        view->CreatePoints();
        view->PlaceCheckers(position);
        dice = std::make_unique<DiceRoller>(*view);
        view->diceRoller = dice.get();
        moves = std::make_unique<MoveController>(*view);
        view->moveController = moves.get();
        dice->Start();
        driver.RunFrames(1);
    }
    ~BoardScene()
    {
        moves.reset();
        dice.reset();
        MatchHooks::Reset();
    }

    // Shows the roll and runs until its dice have settled and the plays are known.
    void Roll(int first, int second)
    {
        match.roll = { first, second };
        dice->Roll(first, second, false);
        driver.RunUntil([this] { return !dice->IsRolling(); }, 5.0);
        driver.RunFrames(1);
    }

    render::Vec2 Screen(render::Vec3 world) const
    {
        return render::Camera::Main()->WorldToScreenPoint(world);
    }
    CheckerContainer& Point(int number) const { return *view->GetHomeByNumber(number); }
    // The top checker of a stack, where it is drawn.
    render::Vec2 TopOf(const CheckerContainer& stack) const
    {
        return Screen(stack.GetLastChecker()->GetTransform().Position());
    }
    render::Vec2 PointAt(int number) const { return Screen(BoardSceneBuilder::PointCentre(number)); }
    render::Vec2 UserTray() const { return Screen({ BoardSceneBuilder::TrayX(), -3.5f, 0 }); }

    void Send(render::InputEventKind kind, render::Vec2 at)
    {
        render::InputEvent event;
        event.kind = kind;
        event.position = at;
        ui.Push(event);
        driver.RunFrames(1);
    }
    void Tap(render::Vec2 at)
    {
        Send(render::InputEventKind::PointerDown, at);
        Send(render::InputEventKind::PointerUp, at);
    }
    // Presses, holds past the tap time, then moves to `to` (without releasing).
    void Hold(render::Vec2 from, render::Vec2 to)
    {
        Send(render::InputEventKind::PointerDown, from);
        driver.RunFor(0.25);
        Send(render::InputEventKind::PointerMove, to);
        driver.RunFrames(2);
    }
    void Drag(render::Vec2 from, render::Vec2 to)
    {
        Hold(from, to);
        Send(render::InputEventKind::PointerUp, to);
    }
    // Lets flights land.
    void Settle() { driver.RunFor(0.7); }

    std::string Position() const { return BoardText(Board(*view)); }

    engine::TestDriver driver;
    std::unique_ptr<render::Renderer> renderer;
    render::HeadlessRenderer* headless;
    ui::UiSystem& ui;
    FakeMatch match;
    ActionQueue* queue = nullptr;
    BoardView* view = nullptr;
    std::unique_ptr<DiceRoller> dice;
    std::unique_ptr<MoveController> moves;
};

} // namespace match::test
