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
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "match/MoveController.h"
#include "match/MoveRecord.h"
#include "platform/engine/TestDriver.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiSystem.h"

namespace match::test {

// The match a board test steers: the user hosts a bot match, the opening decided, the user's turn.
inline std::shared_ptr<GameMatch> MakeTestMatch()
{
    auto match = std::make_shared<GameMatch>(GameMatch::OpponentKind::Human, nullptr);
    match->isHost = true;
    match->isBot = true;
    match->isMyTurn = true;
    match->turnDecided = true;
    match->userDice = "d-01";
    match->opponentDice = "d-02";
    return match;
}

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
        GameMatchHooks::currentMatch = [this] { return match; };
        driver.Scenes().Register(
            std::string(Constants::GAMEPLAY_SCENE), Constants::GAMEPLAY_SCENE_INDEX, [](engine::Scene&) {});
        driver.Scenes().Load(std::string(Constants::GAMEPLAY_SCENE));
        BoardSceneBuilder::CreateCamera();
        queue = &engine::SceneObject::Create("ActionQueue").AddComponent<ActionQueue>();
        view = &BoardSceneBuilder::Build();
        view->match = match;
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
        GameMatchHooks::Reset();
    }

    // Shows the roll and runs until its dice have settled and the plays are known.
    void Roll(int first, int second)
    {
        match->dice.numbers = { first, second };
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
    std::shared_ptr<GameMatch> match = MakeTestMatch();
    ActionQueue* queue = nullptr;
    BoardView* view = nullptr;
    std::unique_ptr<DiceRoller> dice;
    std::unique_ptr<MoveController> moves;
};

} // namespace match::test
