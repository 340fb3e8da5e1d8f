// A gameplay scene for the match tests: a headless engine on the simulated
// clock with the UI system, the shared routine launcher, the server clock set,
// and the account and controller hooks answered by the fixture's own match,
// profile, board and fake controller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Profile.h"
#include "match/Board.h"
#include "match/DoubleState.h"
#include "match/GameControllerView.h"
#include "match/GameMatch.h"
#include "platform/backend/DataSnapshot.h"
#include "platform/engine/TestDriver.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/popup/Popup.h"

namespace match::test {

// The controller's part the cube and the result read, with the popups made on a canvas.
class FakeController : public GameControllerView {
public:
    std::weak_ptr<const void> LifeToken() const override { return life; }
    std::shared_ptr<GameMatch> GetMatch() const override { return match; }
    std::shared_ptr<DoubleState> GetDoubleState() const override { return cube; }
    const DatabaseEntities::Board& GetBoardPlayed() const override { return board; }
    Board GetPosition() const override { return position; }
    engine::Handle<ui::Popup> GetMoveUnavailablePopup() const override { return moveUnavailable; }
    engine::Handle<ui::Popup> GetRespondDoublePanel() const override { return respondDouble; }
    engine::Handle<ui::Popup> GetOfferDoublePanel() const override { return offerDouble; }
    engine::Handle<ui::Popup> GetGemBonusPopup() const override { return gemBonus; }
    engine::Handle<ui::Popup> GetGemBalancePopup() const override { return gemBalance; }
    engine::Handle<ui::Label> GetGemBalanceText() const override { return gemText; }

    engine::Handle<GameControllerView> Handle() { return engine::Handle<GameControllerView>(this); }
    // The controller goes: every handle to it reads as gone.
    void Destroy() { life.reset(); }

    std::shared_ptr<const char> life = std::make_shared<const char>('\0');
    std::shared_ptr<GameMatch> match;
    std::shared_ptr<DoubleState> cube;
    DatabaseEntities::Board board;
    Board position;
    engine::Handle<ui::Popup> moveUnavailable;
    engine::Handle<ui::Popup> respondDouble;
    engine::Handle<ui::Popup> offerDouble;
    engine::Handle<ui::Popup> gemBonus;
    engine::Handle<ui::Popup> gemBalance;
    engine::Handle<ui::Label> gemText;
};

// A snapshot of a JSON value as the database would hand it.
backend::DataSnapshot Snapshot(const std::string& key, const nlohmann::json& value);

class MatchTestScene {
public:
    static constexpr std::int64_t SERVER_START = 1'700'000'000'000;
    static constexpr const char* HOST_ID = "HostUser1";
    static constexpr const char* GUEST_ID = "GuestUser2";

    // Whether frames are also rendered to an image (for screenshots), or only recorded.
    enum class Rendering { Commands, Image };

    explicit MatchTestScene(Rendering rendering = Rendering::Commands);
    ~MatchTestScene();
    MatchTestScene(const MatchTestScene&) = delete;
    MatchTestScene& operator=(const MatchTestScene&) = delete;

    // A board of the catalogue with this price and number of doublings.
    static DatabaseEntities::Board MakeBoard(
        const std::string& id, std::int32_t price, std::int32_t doubleCount);
    // A human match between the two ids above, seen by `userId`, its opening roll host 5 to guest 3.
    std::shared_ptr<GameMatch> MakeHumanMatch(const std::string& userId);
    // The fixture's board, balances and match put into a fresh cube on the controller.
    void ResetCube(std::int64_t userCoins, std::int64_t opponentCoins);
    // The host's human match with an opponent profile, both players holding 10,000 coins.
    void StartHumanMatch();
    ui::Popup& MakePopup(const std::string& name);
    std::int64_t ServerNow() const;

    engine::TestDriver driver;
    std::unique_ptr<render::HeadlessRenderer> renderer;
    ui::UiSystem& ui;
    std::string userId = HOST_ID;
    std::shared_ptr<DatabaseEntities::Profile> profile = std::make_shared<DatabaseEntities::Profile>();
    std::shared_ptr<DatabaseEntities::Board> selectedBoard;
    std::shared_ptr<GameMatch> match;
    FakeController controller;
};

} // namespace match::test
