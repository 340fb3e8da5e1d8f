// The match tests' scene and hooks.
#include "tests/match/MatchTestScene.h"

#include "core/CoreHooks.h"
#include "core/LevelUpManager.h"
#include "core/RoutineStartHandler.h"
#include "core/TimestampResolver.h"
#include "match/GameMatchHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/realtime/NodeJson.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Canvas.h"

namespace match::test {

// The value goes through the realtime node type, so tests can write records as plain JSON while
// the match code reads them as a database snapshot.
backend::DataSnapshot Snapshot(const std::string& key, const nlohmann::json& value)
{
    return backend::DataSnapshot(key, realtime::NodeJson::FromJson(value));
}

// Builds the world from the bottom up: renderer, then the UI system installed on it, then scenes,
// clock, popups and last the hooks. The UI system works on the renderer, so the renderer has to
// stay the earlier member.
MatchTestScene::MatchTestScene(Rendering rendering)
    : renderer(rendering == Rendering::Image ? std::make_unique<render::HeadlessRenderer>(540, 960)
                                             : std::make_unique<render::HeadlessRenderer>())
    , ui(ui::UiSystem::Install(*renderer))
{
    driver.Scenes().Register("MainScene", 1, nullptr);
    driver.Scenes().Register("GamePlayScene", 2, nullptr);
    driver.Scenes().Load("GamePlayScene");
    auto& game = engine::SceneObject::Create("Game");
    game.MarkPersistent();
    game.AddComponent<RoutineStartHandler>();
    // The server clock starts at the same instant that `MakeHumanMatch` writes as the opening
    // roll's time, so a new match begins with no time elapsed.
    TimestampResolver::ResetTo(SERVER_START);

    selectedBoard = std::make_shared<DatabaseEntities::Board>(MakeBoard("b-03", 500, 4));
    // A copy, so a test can change the price or board being played without changing the selected
    // board that the hook reports.
    controller.board = *selectedBoard;
    controller.moveUnavailable = MakePopup("MoveUnavailablePopup");
    controller.respondDouble = MakePopup("RespondDoublePanel");
    controller.offerDouble = MakePopup("OfferDoublePanel");
    controller.gemBonus = MakePopup("gemBonusPopup");
    controller.gemBalance = MakePopup("gemBalancePopup");
    controller.gemText = ui::UiFactory::CreateLabel(
        ui::Canvas::CreateIfNotFound("GameCanvas", 10).Object(), "gemBalanceText", { 0, 0, 200, 60 }, "");

    // The hooks capture the scene and read its members at each call. Assigning a new `match` or
    // `profile` therefore takes effect at once, with no need to set the hook again.
    GameMatchHooks::userId = [this] { return userId; };
    GameMatchHooks::profile = [this] { return profile; };
    GameMatchHooks::selectedBoard = [this] { return selectedBoard; };
    GameMatchHooks::currentMatch = [this] { return match; };
    GameMatchHooks::gameController = [this] { return controller.Handle(); };
}

MatchTestScene::~MatchTestScene()
{
    // These hooks are global and hold a pointer to this scene, so they are cleared before its
    // members go. The other statics are put back as well, to keep one test's XP result, dice
    // generator or clock out of the next.
    GameMatchHooks::Reset();
    CoreHooks::Reset();
    LevelUpManager::resultUserXP = nullptr;
    GameMatch::makeDiceGenerator = nullptr;
    TimestampResolver::ServerTime = 0;
}

DatabaseEntities::Board MatchTestScene::MakeBoard(
    const std::string& id, std::int32_t price, std::int32_t doubleCount)
{
    DatabaseEntities::Board board;
    board.ID = id;
    board.Name = "Table " + id;
    board.Price = price;
    board.DoubleCount = doubleCount;
    board.ActionTime = 20;
    board.GlobalTime = 60;
    return board;
}

// Also makes `viewer` the current user, but does not store the match: the caller assigns it. The
// id is host then guest whoever is looking, so both seats get the same match id.
std::shared_ptr<GameMatch> MatchTestScene::MakeHumanMatch(const std::string& viewer)
{
    userId = viewer;
    const nlohmann::json record = {
        { "roll", { { "1", 5 }, { "2", 3 }, { "t", "h" }, { "ts", SERVER_START } } },
        { "dice", { { HOST_ID, "d-04" }, { GUEST_ID, "d-07" } } },
    };
    const std::string id = std::string(HOST_ID) + "_" + GUEST_ID;
    return std::make_shared<GameMatch>(id, Snapshot(id, record));
}

// Expects `match` and `controller.board` to be set already: the cube's first stake is the board's
// price. A match without an opponent profile is allowed, and then only the cube learns the
// opponent's balance. The profiles take 32-bit balances, the cube the 64-bit ones.
void MatchTestScene::ResetCube(std::int64_t userCoins, std::int64_t opponentCoins)
{
    profile->CoinBalance = static_cast<std::int32_t>(userCoins);
    if (match && match->profile) {
        match->profile->CoinBalance = static_cast<std::int32_t>(opponentCoins);
    }
    controller.match = match;
    controller.cube = std::make_shared<DoubleState>(
        controller.Handle(), controller.board.Price, DoubleState::LiveBalance{ userCoins, opponentCoins });
    controller.cube->MaxDouble = controller.board.MaximumDouble();
}

// The order matters: the opponent's profile must be on the match before `ResetCube`, which writes
// the opponent's coins into it and hands the match to the controller.
void MatchTestScene::StartHumanMatch()
{
    match = MakeHumanMatch(HOST_ID);
    match->SetOpponentProfile(std::make_shared<DatabaseEntities::Profile>());
    ResetCube(10000, 10000);
}

// The first call makes the canvas and later ones find it by name, so all popups share one canvas
// and the same rectangle.
ui::Popup& MatchTestScene::MakePopup(const std::string& name)
{
    ui::Canvas& canvas = ui::Canvas::CreateIfNotFound("PopupCanvas", 100);
    return ui::UiFactory::CreateObject(canvas.Object(), name, { 140, 600, 800, 600 })
        .AddComponent<ui::Popup>();
}

std::int64_t MatchTestScene::ServerNow() const
{
    return TimestampResolver::GetServerCurrentTimestamp();
}

} // namespace match::test
