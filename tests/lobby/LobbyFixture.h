// The lobby on a client of a real server: the account signed in with its
// records, the lobby scene loaded on the headless engine (rendering to an
// image for screenshots), and a catalogue of six boards (one full page).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "account/AccountFixture.h"
#include "core/AppPreferences.h"
#include "lobby/BackgammonItem.h"
#include "lobby/LobbyBackgammonsLoader.h"
#include "lobby/LobbyHooks.h"
#include "lobby/LobbyLinks.h"
#include "lobby/LobbyScene.h"
#include "lobby/MainScene.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/device/DeviceActions.h"
#include "platform/ui/loc/Localization.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/widgets/Button.h"

namespace lobby::testing {

using account::testing::EventLog;

class LobbyFixture : public account::testing::AccountFixture {
protected:
    LobbyFixture()
    {
        ServerSet("boards",
            { { "b-01", Board("Beginner", 100, 0) }, { "b-02", Board("Amateur", 500, 0) },
                { "b-03", Board("Pro", 2000, 5) }, { "b-04", Board("Master", 10000, 10) },
                { "b-05", Board("Champion", 50000, 20) }, { "b-06", Board("Legend", 100000, 30) } });
        ServerSet("settings/bup", "b-01:1;b-02:1;b-03:1;b-04:1;b-05:1;b-06:1");
        OpenLobby();
    }

    ~LobbyFixture() override
    {
        CloseLobby();
        LobbyHooks::Reset();
        LobbyLinks::Reset();
        ui::Localization::Shared().SetCurrentLanguage("English");
        ui::DeviceActions::ClearRecords();
    }

    void OpenLobby()
    {
        renderer = std::make_unique<render::HeadlessRenderer>(540, 960);
        ui::UiSystem::Install(*renderer);
        driver->Scenes().Register("MainScene", 1, [](engine::Scene& scene) { LobbyScene::Build(scene); });
        RunInitialize();
        ASSERT_TRUE(account->IsValidProfile());
        driver->Scenes().Load("MainScene");
        ASSERT_TRUE(Pump([] { return MainScene::instance.Get() != nullptr; }, 5.0));
        driver->RunFrames(2);
    }

    void CloseLobby()
    {
        StopClient();
        renderer.reset();
    }

    // The client starts again on the same data folder (a player starting the game again).
    void RestartLobby()
    {
        CloseLobby();
        StartClient();
        OpenLobby();
    }

    MainScene& Lobby() { return *MainScene::instance.Get(); }

    // A scene object by its path from a root ("LobbyPopupsCanvas/SettingsPanel").
    static engine::SceneObject& Find(const std::string& path)
    {
        engine::SceneObject* found = engine::SceneObject::Find(path);
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    template <class T> static T& FindComponent(const std::string& path) { return *Find(path).GetComponent<T>(); }
    static ui::Popup& PopupAt(const std::string& name) { return FindComponent<ui::Popup>(std::string(LobbyScene::POPUP_CANVAS) + "/" + name); }

    // A tap at the centre of the object, through the input, as a player's finger.
    void Tap(engine::SceneObject& object)
    {
        const render::Rect rect = ui::RectTransform::Of(object).ScreenRect();
        const render::Vec2 at{ rect.x + rect.w / 2, rect.y + rect.h / 2 };
        Send(render::InputEventKind::PointerDown, at);
        Send(render::InputEventKind::PointerUp, at);
        driver->RunFrames(1);
    }
    void Send(render::InputEventKind kind, render::Vec2 at, std::string text = {})
    {
        ui::UiSystem::Instance().Push(render::InputEvent{ kind, 0, at, std::move(text) });
        driver->RunFrames(1);
    }
    void PressKey(const std::string& key) { Send(render::InputEventKind::KeyDown, {}, key); }
    void Tap(const std::string& path) { Tap(Find(path)); }

    // The cards in catalogue order.
    std::vector<BackgammonItem*> Cards()
    {
        std::vector<BackgammonItem*> cards;
        for (const auto& card : Find("MainScene").GetComponent<LobbyBackgammonsLoader>()->uiBoards) {
            cards.push_back(card.Get());
        }
        return cards;
    }

    std::unique_ptr<render::HeadlessRenderer> renderer;
};

} // namespace lobby::testing
