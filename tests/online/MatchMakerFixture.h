// The match-maker on a real server: the game client of the account tests with
// a screen (headless) and the real gameplay scene, and a second player on its
// own connection who searches, pairs or answers duels through the server.
#pragma once

#include <memory>
#include <string>

#include "account/AccountFixture.h"
#include "account/FTUE.h"
#include "core/AppPreferences.h"
#include "core/Constants.h"
#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Profile.h"
#include "e2e/NetworkClient.h"
#include "match/DiceGenerator.h"
#include "match/GameController.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "match/GamePlayScene.h"
#include "online/MatchMaker.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiSystem.h"

namespace online::testing {

using account::testing::AccountFixture;
using account::testing::EventLog;
using Kestrune::MatchMaker;

// Hands the second player's completions to it once a frame.
class PeerPump : public engine::Component {
public:
    engine::MainThreadQueue* queue = nullptr;

protected:
    void Update() override
    {
        if (queue != nullptr) {
            queue->Drain();
        }
    }
};

class MatchMakerFixture : public AccountFixture {
protected:
    static constexpr int START_COINS = 5000;

    MatchMakerFixture()
    {
        StartScreen();
        DiceGenerator::Install();
        driver->Scenes().Register(std::string(Constants::GAMEPLAY_SCENE), Constants::GAMEPLAY_SCENE_INDEX,
            [](engine::Scene& scene) { GamePlayScene::Build(scene); });
        RunInitialize();
        // Past the first days' forced bot matches, unless a test asks for one.
        AppPreferences::SetInt(FTUE::CountKey(0), 10);
        SetCoins(START_COINS);
        driver->Scenes().Load(std::string(Constants::MAIN_SCENE));
        maker = &MatchMaker::instance();
        Settle();
    }

    ~MatchMakerFixture() override
    {
        MatchMaker::Release();
        MatchMaker::dialogs = {};
        GameMatchHooks::Reset();
        // The screen goes with the engine, before the renderer it draws on.
        StopClient();
        peer.reset();
    }

    // The screen, then the account again, so that the account hears the popups' animations.
    void StartScreen()
    {
        UltimateAccountManager::Release();
        ui::UiSystem::Install(renderer);
        account = &UltimateAccountManager::instance();
    }

    void SetCoins(int coins)
    {
        ServerSet(UserPath("profile/bC"), coins);
        ASSERT_TRUE(Pump([&] { return account->Profile()->CoinBalance == coins; }));
    }
    int StoredCoins() { return ServerRead(UserPath("profile/bC")).get<int>(); }

    // The second player, signed in, its completions run by the client's frames.
    e2e::NetworkClient& Peer()
    {
        if (!peer) {
            peer = std::make_unique<e2e::NetworkClient>(port);
            e2e::SignIn(*peer);
            auto& pump = engine::SceneObject::Create("PeerPump").AddComponent<PeerPump>();
            pump.Object().MarkPersistent();
            pump.queue = &peer->queue;
        }
        return *peer;
    }
    std::string PeerId() { return Peer().auth.UserId(); }

    std::shared_ptr<DatabaseEntities::Board> BoardOf(const std::string& id)
    {
        const auto boards = account->Boards();
        for (const auto& board : *boards) {
            if (board->ID == id) {
                return board;
            }
        }
        return nullptr;
    }

    // The match has started in its scene.
    bool InTheMatchScene() const
    {
        return Constants::isGameplayScene() && GameController::instance
            && bus.Count(Events::GAME_STARTS) == 1;
    }

    render::HeadlessRenderer renderer;
    EventLog bus;
    MatchMaker* maker = nullptr;
    std::unique_ptr<e2e::NetworkClient> peer;
};

} // namespace online::testing
