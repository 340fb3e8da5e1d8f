// The game as a player starts it: the client program itself (command line,
// embedded server, splash, lobby, gameplay) run headless on the simulated
// clock, driven only through its input: taps at the places where the player
// sees buttons, cards and checkers. The test reads the screen's objects to
// know where to tap and when a step is reached, never to act for the game.
//
// Time stands still while the account has a request on the wire, so a
// time-out on the simulated clock fires only for a request that really goes
// unanswered; the embedded server reads the same simulated wall clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "account/UltimateAccountManager.h"
#include "app/ClientProgram.h"
#include "core/Logger.h"
#include "lobby/BackgammonItem.h"
#include "lobby/LobbyBackgammonsLoader.h"
#include "lobby/MainScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SimulatedClock.h"
#include "platform/render/world/Camera.h"
#include "platform/render/world/Transform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/CanvasGroup.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/loc/Localization.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/widgets/Button.h"
#include "server/Clock.h"
#include "server/ServerTestFolder.h"
#include "tests/account/AccountRequestsOnTheWire.h"

namespace app::testing {

// The server's wall clock read from the client's simulated one.
class SharedWallClock final : public server::Clock {
public:
    explicit SharedWallClock(std::shared_ptr<engine::SimulatedClock> clock)
        : clock(std::move(clock))
    {
    }
    std::int64_t NowMs() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock->UtcNow().time_since_epoch())
            .count();
    }

private:
    std::shared_ptr<engine::SimulatedClock> clock;
};

// Moves the simulated clock like SimulatedWaiter, but first lets the account's
// requests on the wire be answered (in real time, up to a patience).
class SettledWaiter final : public engine::FrameWaiter {
public:
    explicit SettledWaiter(std::shared_ptr<engine::SimulatedClock> clock)
        : clock(std::move(clock))
    {
    }
    bool Wait(double seconds, engine::WaitEnd end) override
    {
        const auto giveUp = std::chrono::steady_clock::now() + patience;
        while (!wakePending && account::testing::AccountRequestsOnTheWire() > 0
            && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (end == engine::WaitEnd::AtTimeOrWake && wakePending.exchange(false)) {
            return true;
        }
        const double left = horizon - clock->MonotonicSeconds();
        if (seconds > 0.0 && left > 0.0) {
            clock->Advance(std::min(seconds, left));
        }
        return false;
    }
    void Wake() override { wakePending = true; }
    void SetEventQueue(EventWait, std::function<void()>) override { }

    // The clock goes no further than this (monotonic seconds): where a
    // coordinator of several programs lets this one run to.
    void HoldAt(double seconds) { horizon = seconds; }
    bool Held() const { return clock->MonotonicSeconds() >= horizon; }

    std::chrono::milliseconds patience{ 5000 };

private:
    std::shared_ptr<engine::SimulatedClock> clock;
    std::atomic<bool> wakePending{ false };
    double horizon = std::numeric_limits<double>::infinity();
};

// The client program headless on a simulated clock, as a player starts it with
// its own data folder; the embedded server, if any, reads the same wall clock.
struct SimulatedClient {
    std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>();
    std::shared_ptr<SettledWaiter> waiter = std::make_shared<SettledWaiter>(clock);

    // keepRunning is asked before each frame. Returns the program's exit status.
    int Run(const std::filesystem::path& dataFolder, const std::vector<std::string>& flags, std::ostream& out,
        std::ostream& err, std::function<bool()> keepRunning) const
    {
        ClientEnvironment environment;
        environment.out = &out;
        environment.err = &err;
        environment.clock = clock;
        environment.waiter = waiter;
        environment.serverClock = std::make_shared<SharedWallClock>(clock);
        environment.keepRunning = std::move(keepRunning);
        std::vector<std::string> args{ "backgammon", "--headless", "--data-dir", dataFolder.string() };
        args.insert(args.end(), flags.begin(), flags.end());
        return ClientProgram::Run(args, environment);
    }
};

class MainRoad : public ::testing::Test {
public:
    // One stage of the road: act runs before each frame until it says the stage
    // is done; more than maxSeconds of simulated time fails the run there.
    struct Stage {
        std::string name;
        double maxSeconds;
        std::function<bool()> act;
    };

    MainRoad() { Logger::LOG_ENABLED = true; }
    ~MainRoad() override
    {
        if (HasFailure()) {
            // The run's own account of what it did, for the failure's report.
            const auto lines = log.Lines();
            for (std::size_t i = lines.size() > 200 ? lines.size() - 200 : 0; i < lines.size(); ++i) {
                std::fprintf(stderr, "  log: %s\n", lines[i].second.c_str());
            }
        }
        Logger::LOG_ENABLED = false;
        ui::Localization::Shared().SetCurrentLanguage("English");
    }

    // Runs the program through the stages, then asks it to quit. Returns its exit status.
    int Run(std::vector<Stage> stages, const std::vector<std::string>& flags = {})
    {
        const SimulatedClient client;
        std::size_t next = 0;
        double stageStart = -1.0;
        return client.Run(folder.path, flags, out, err, [&] {
            const double now = client.clock->MonotonicSeconds();
            if (next >= stages.size()) {
                return false;
            }
            if (stageStart < 0.0) {
                stageStart = now;
            }
            if (stages[next].act()) {
                reached.push_back(stages[next].name);
                ++next;
                stageStart = -1.0;
                return true;
            }
            if (now - stageStart > stages[next].maxSeconds) {
                ADD_FAILURE() << "stage \"" << stages[next].name << "\" not reached in "
                              << stages[next].maxSeconds << " s";
                return false;
            }
            return true;
        });
    }

    static bool InScene(const std::string& name)
    {
        return engine::SceneLoader::Get().ActiveSceneName() == name
            && !engine::SceneLoader::Get().IsLoadPending();
    }

    // The lobby's first card, on screen and taking taps; null elsewhere.
    static BackgammonItem* FirstCardShown()
    {
        if (!InScene("MainScene") || MainScene::instance.Get() == nullptr) {
            return nullptr;
        }
        const auto* loader = MainScene::instance->Object().GetComponent<LobbyBackgammonsLoader>();
        if (loader == nullptr || loader->uiBoards.empty() || loader->uiBoards.front().Get() == nullptr) {
            return nullptr;
        }
        BackgammonItem* card = loader->uiBoards.front().Get();
        return card->Object().IsActiveInHierarchy() ? card : nullptr;
    }

    // The player's coins as the account has them; -1 before the profile is read.
    static std::int64_t Coins()
    {
        const auto profile = UltimateAccountManager::instance().Profile();
        return profile ? profile->CoinBalance : -1;
    }

    // The player's finger: down and up at a point of the screen (a click).
    static void TapAt(render::Vec2 at)
    {
        ui::UiSystem::Instance().Push(render::InputEvent{ render::InputEventKind::PointerDown, 0, at, {} });
        ui::UiSystem::Instance().Push(render::InputEvent{ render::InputEventKind::PointerUp, 0, at, {} });
    }
    static render::Vec2 CentreOf(engine::SceneObject& object)
    {
        const render::Rect rect = ui::RectTransform::Of(object).ScreenRect();
        return { rect.x + rect.w / 2, rect.y + rect.h / 2 };
    }
    static void Tap(engine::SceneObject& object) { TapAt(CentreOf(object)); }
    // Where a world object (a checker) is on the screen.
    static render::Vec2 OnScreen(engine::SceneObject& object)
    {
        return render::Camera::Main()->WorldToScreenPoint(render::Transform::Of(object).Position());
    }

    // A button on screen whose text is the current language's term, or null.
    static engine::SceneObject* ShownButton(const std::string& term)
    {
        const std::string text = ui::Localization::Shared().Translate(term);
        engine::SceneObject* found = nullptr;
        auto& scenes = engine::SceneLoader::Get();
        for (engine::Scene* scene : { &scenes.ActiveScene(), &scenes.PersistentScene() }) {
            for (engine::SceneObject* root : scene->RootObjects()) {
                Visit(*root, [&](engine::SceneObject& object) {
                    const ui::Button* button = object.GetComponent<ui::Button>();
                    const ui::Label* label = object.GetComponentInChildren<ui::Label>();
                    if (found == nullptr && button != nullptr && button->IsInteractable() && label != nullptr
                        && label->Text() == text && Visible(object)) {
                        found = &object;
                    }
                });
            }
        }
        return found;
    }
    // Not faded out, and not on a popup that is hidden or still moving in or out.
    static bool Visible(const engine::SceneObject& object)
    {
        if (ui::CanvasGroup::AlphaOf(object) <= 0.0f) {
            return false;
        }
        for (const engine::SceneObject* at = &object; at != nullptr; at = at->Parent()) {
            if (const ui::Popup* popup = at->GetComponent<ui::Popup>();
                popup != nullptr && !popup->IsVisible()) {
                return false;
            }
        }
        return true;
    }
    static void Visit(engine::SceneObject& object, const std::function<void(engine::SceneObject&)>& visit)
    {
        if (!object.IsActiveInHierarchy() || object.IsBeingDestroyed()) {
            return;
        }
        visit(object);
        for (std::size_t i = 0; i < object.ChildCount(); ++i) {
            Visit(object.GetChild(i), visit);
        }
    }

    static void Screenshot(const std::string& name)
    {
        const std::filesystem::path folder = BG_SCREENSHOT_DIR;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui::UiSystem::Instance().SaveScreenshot(folder / name, 540, 960));
    }

protected:
    const engine::LogCapture log;
    server::testing::ServerTestFolder folder;
    std::ostringstream out;
    std::ostringstream err;
    std::vector<std::string> reached;
};

} // namespace app::testing
