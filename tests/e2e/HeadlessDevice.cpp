// One device of the two-device tests, as a child process of the test program: its own engine on a
// simulated clock, data folder, account and sockets to the test's server, and the real gameplay
// scene. It obeys one JSON command per input line and answers each with one JSON line (see
// TwoDevices.h for the commands and what the answers hold). Elsewhere this file does nothing.
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "DeviceTransport.h"
#include "server/CommandedChild.h"
#include "account/UltimateAccountManager.h"
#include "core/AppPreferences.h"
#include "core/Constants.h"
#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/EventSubscription.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "core/TimestampResolver.h"
#include "match/ChatEmoji.h"
#include "match/DoubleOfferredPanel.h"
#include "match/DoubleState.h"
#include "match/GameController.h"
#include "match/GameMatch.h"
#include "match/GamePlayScene.h"
#include "match/InfoPanel.h"
#include "match/MatchRecord.h"
#include "match/MatchResult.h"
#include "match/MultiPlayerController.h"
#include "account/MatchMakerHooks.h"
#include "match/UserStep.h"
#include "platform/backend/BackendConfiguration.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/engine/Time.h"
#include "platform/realtime/NodeJson.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/loc/Localization.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/widgets/Button.h"

namespace e2e {
namespace {

using nlohmann::json;

// Both variables must be set for the test program to turn into a device; with either one missing
// it runs its tests as usual.
constexpr const char* DEVICE_VARIABLE = "BG_HEADLESS_DEVICE_FOLDER";
constexpr const char* PORT_VARIABLE = "BG_HEADLESS_DEVICE_PORT";
// Simulated time per frame: 20 frames make one second of game time, however long they take in real
// time.
constexpr double FRAME_SECONDS = 0.05;

// Commands are run one at a time on the calling thread, and game time moves only when a command
// runs frames. Network traffic goes on in real time, so the waits below use the steady clock, not
// the engine's.
class HeadlessDevice {
public:
    // The order matters: scenes are registered before one is loaded, and the server address and
    // the options hook are in place before the account manager is first asked for, so that its
    // connections go to the test's server through DeviceTransport.
    HeadlessDevice(const std::string& folder, int port)
        : driver(engine::TestDriverOptions().DataFolder(folder).FrameDelta(FRAME_SECONDS))
        , ui(ui::UiSystem::Install(renderer))
    {
        ui::Localization::Shared().SetCurrentLanguage("English");
        // Splash and main get empty builders: they exist so that they can be loaded by name or
        // index, and only the gameplay scene is built for real.
        driver.Scenes().Register(std::string(Constants::SPLASH_SCENE), Constants::SPLASH_SCENE_INDEX,
            [](engine::Scene&) {});
        driver.Scenes().Register(
            std::string(Constants::MAIN_SCENE), Constants::MAIN_SCENE_INDEX, [](engine::Scene&) {});
        driver.Scenes().Register(
            std::string(Constants::GAMEPLAY_SCENE), Constants::GAMEPLAY_SCENE_INDEX,
            [](engine::Scene& scene) { GamePlayScene::Build(scene); });
        driver.Scenes().Load(std::string(Constants::SPLASH_SCENE));
        backend::BackendConfiguration::Use({ "ws://127.0.0.1:" + std::to_string(port) });
        // Reconnection delays run in real time while the game clock is simulated, so they are kept
        // between 20 and 200 ms; longer ones would let many simulated seconds pass before the link
        // is back.
        UltimateAccountManager::adjustBackendOptions = [this](backend::HostedBackend::Options& options) {
            options.initialBackoff = std::chrono::milliseconds(20);
            options.maxBackoff = std::chrono::milliseconds(200);
            options.wrapTransport
                = [this](const std::string&, std::unique_ptr<backend::DatabaseTransport> socket)
                -> std::unique_ptr<backend::DatabaseTransport> {
                auto wrapped = std::make_unique<DeviceTransport>(std::move(socket));
                // The pointer is noted before ownership goes to the backend. The list owns
                // nothing, and both Frame and the network command reach through it.
                transports.push_back(wrapped.get());
                return wrapped;
            };
        };
        TimestampResolver::ResetTo(1);
        account = &UltimateAccountManager::instance();
        // The hook reads the member at each call, so it gives null until OpenMatch has built the
        // match and the current match from then on.
        MatchMakerHooks::currentMatch = [this] { return match; };
    }

    ~HeadlessDevice()
    {
        MatchMakerHooks::Reset();
        UltimateAccountManager::Release();
    }

    // Fields taken with value() are optional and have a default; those taken with at() are
    // required and throw when missing, so the sender must supply them. Most commands answer with
    // the whole State, which lets a test see the effect of a command without asking again.
    json Run(const json& command)
    {
        const std::string op = command.value("op", "");
        if (op == "init") {
            return Initialize();
        }
        if (op == "sync") {
            TimestampResolver::ResetTo(command.at("serverTime").get<std::int64_t>());
            return State();
        }
        if (op == "search") {
            return Search(command.value("board", "b-01"));
        }
        if (op == "step") {
            Step(command.value("frames", 1), command.value("auto", false));
            return State();
        }
        if (op == "click") {
            Click(command.at("button").get<std::string>(), command.value("id", ""));
            return State();
        }
        if (op == "background") {
            driver.Background(command.at("seconds").get<double>());
            return State();
        }
        if (op == "network") {
            const bool up = command.at("up").get<bool>();
            // The sockets change first and the event follows, so a handler that reacts by sending
            // already meets the link in its new state.
            for (DeviceTransport* transport : transports) {
                transport->SetOffline(!up);
            }
            Events::ariseHandlers<Events::NETWORK_AVAILABILITY_CHANGED>(nullptr, up);
            return State();
        }
        if (op == "write") {
            return Write(command);
        }
        if (op == "pref") {
            const std::string key = command.at("key").get<std::string>();
            // Stored before the event is raised, so that a handler reading the preference back
            // finds the new value.
            AppPreferences::SetInt(key, command.at("value").get<int>());
            Events::ariseHandlers<Events::SETTINGS_CHANGED>(nullptr, key);
            return State();
        }
        if (op == "state") {
            return State();
        }
        return { { "error", "unknown command " + op } };
    }

private:
    // One frame, once the network has answered what this device sent.
    void Frame()
    {
        // A real-time limit of one second. If a transport is still busy by then, the frame runs
        // anyway, so a silent server slows the device but cannot hang it.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        const auto busy = [this] {
            return std::any_of(transports.begin(), transports.end(), [](auto* t) { return t->Busy(); });
        };
        // Simulated time stands still during this wait. Without it, many frames could pass while
        // one answer is on its way, and the turn clocks would run ahead of the server.
        while (busy() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        driver.RunFrames(1);
    }

    void Step(int frames, bool autoPlay)
    {
        for (int i = 0; i < frames; ++i) {
            Frame();
            // Looked up again after each frame, since the gameplay scene may load during any of
            // them; it is null before that.
            GameController* controller = GameController::instance.Get();
            // A player acts once the opening's start popup has gone.
            if (autoPlay && controller != nullptr && !ExtensionMethods::IsOnShow(controller->YouStartPopup)
                && !ExtensionMethods::IsOnShow(controller->OpponentStartPopup)) {
                match::test::UserStep(*controller, match);
            }
        }
    }

    // Starts the account's own start-up as a routine and runs frames until it ends or 60 real
    // seconds have passed. The routine sets ended after a raised exception too, so a failure is
    // reported at once and not after the full limit.
    json Initialize()
    {
        bool ended = false;
        std::string failure;
        engine::StartRoutine([this, &ended, &failure]() -> engine::Routine {
            co_await ExtensionMethods::RunThrowingRoutine(account->Initialize(false, [](float) {}),
                [&failure](const std::exception_ptr&) { failure = "Initialize raised"; });
            ended = true;
        });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ended && std::chrono::steady_clock::now() < limit) {
            auto& queue = driver.GetEngine().GetMainQueue();
            // Gives the main queue up to 3 ms to receive work before the next frame. With nothing
            // queued, each 0.05 s of simulated time then costs about 3 ms of real time, which
            // keeps simulated time-outs from expiring while the server is still answering.
            const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
            while (queue.Pending() == 0 && std::chrono::steady_clock::now() < settle) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            Frame();
        }
        // A time-out gives ok false with an empty error, a raised exception gives ok false with
        // its text, and a start-up that ended without a valid profile also gives ok false.
        return { { "ok", ended && failure.empty() && account->IsValidProfile() }, { "uid", account->UserId() },
            { "error", failure } };
    }

    // Picks the board, listens for the match id and posts the request, then returns without
    // waiting. The match appears in the state of a later step, because the answers arrive while
    // frames run. An id that is not among the boards leaves the selection as it was, though the
    // request still goes out under that id.
    json Search(const std::string& boardId)
    {
        if (const auto boards = account->Boards()) {
            for (const auto& board : *boards) {
                if (board && board->ID == boardId) {
                    account->selectedBoard = board;
                }
            }
        }
        cmListener = account->UserReference("profile/cm").OnValueChanged([this](const backend::DatabaseEvent& event) {
            // match stays null until the record has been read, so matchRead covers the time
            // between: a second event for cm then cannot open the match twice. Missing, non-text
            // and empty values mean that there is no match yet.
            if (match || matchRead || !event.snapshot.Exists() || event.snapshot.Kind() != backend::ValueKind::Text
                || event.snapshot.GetValue().AsText().empty()) {
                return;
            }
            matchRead = true;
            OpenMatch(event.snapshot.GetValue().AsText());
        });
        const auto request = account->DefaultDatabase()
                                 .GetReference("requests/" + boardId + "/" + account->UserId())
                                 .SetValueAsync(true);
        (void)request;
        return State();
    }

    void OpenMatch(const std::string& matchId)
    {
        // As the match-maker does when the id arrives: the settlement record opens with no winner,
        // which the clock's time-out reads.
        const int price = account->selectedBoard ? account->selectedBoard->Price : 0;
        (void)account->cloudMatchesDB.GetReference(MatchRecord::StatPath(matchId))
            .SetRawJsonValueAsync(json{ { "b", price }, { "w", "" } }.dump());
        const auto record = account->cloudMatchesDB.GetReference(MatchRecord::Path(matchId)).GetValueAsync();
        // Runs once the read has ended, well or not; until then State reports no match.
        record.ContinueWith([this, matchId](const backend::Task<backend::DataSnapshot>& read) {
            if (!read.IsCompletedSuccessfully()) {
                engine::Log::Error("device: the match record could not be read");
                // Lets a later cm event try again; left set, it would make the listener ignore
                // every further id.
                matchRead = false;
                return;
            }
            match = std::make_shared<GameMatch>(matchId, read.Result());
            // The opponent's profile is made up here from the opponent's id and a fixed 10,000
            // coins, so the scene can open without reading the other account.
            auto opponent = std::make_shared<DatabaseEntities::Profile>();
            opponent->Name = match->GetOpponentId();
            opponent->CoinBalance = 10'000;
            match->SetOpponentProfile(opponent);
            // Loaded last, because the scene is built around the current match, which has to be
            // set together with its opponent by then.
            driver.Scenes().Load(std::string(Constants::GAMEPLAY_SCENE));
        });
    }

    // Calls the controller's handlers directly and does not look at whether the button is showing;
    // a test that cares checks rollButton or doneButton in the state first. Without a controller,
    // or with an unknown button name, nothing happens and the command still answers with the
    // state.
    void Click(const std::string& button, const std::string& id)
    {
        GameController* controller = GameController::instance.Get();
        if (controller == nullptr) {
            return;
        }
        if (button == "roll") {
            controller->RollButtonClicked();
        } else if (button == "done") {
            controller->DoneButtonClicked();
        } else if (button == "double") {
            controller->DoubleButtonClicked();
        } else if (button == "accept") {
            controller->AcceptDoubleOffer();
        } else if (button == "reject") {
            // The answer panel's refusal: it refuses the cube and resigns, as the scene wires it.
            Press(controller->DoubleOfferredPanel ? controller->DoubleOfferredPanel->ResignButton
                                                  : engine::Handle<engine::SceneObject>());
        } else if (button == "redouble") {
            controller->RedoubleDoubleOffer();
        } else if (button == "resign") {
            controller->Resign(false);
        } else if (button == "emoji") {
            // The event wants a ChatEmoji component as both sender and payload, so one is created
            // on a scene object of its own for the call and destroyed afterwards.
            ChatEmoji& emoji = engine::SceneObject::Create("SentEmoji").AddComponent<ChatEmoji>(id);
            Events::ariseHandlers<Events::EMOJI_CLICKED>(&emoji, &emoji);
            emoji.Object().Destroy();
        }
    }

    // Does nothing for an empty handle or an object without a Button, so a panel that is not there
    // makes the click a no-op.
    static void Press(const engine::Handle<engine::SceneObject>& object)
    {
        if (ui::Button* button = object ? object->GetComponent<ui::Button>() : nullptr) {
            button->onClick.Invoke();
        }
    }

    // A raw write of the signed-in user, as a modified client could make it: its outcome.
    json Write(const json& command)
    {
        // "matches", also the default, selects the match database; any other name selects the
        // default one.
        const backend::Database database
            = command.value("instance", "matches") == "matches" ? account->cloudMatchesDB : account->DefaultDatabase();
        const auto write = database.GetReference(command.at("path").get<std::string>())
                               .SetValueAsync(backend::Value(realtime::NodeJson::FromJson(command.at("value"))));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!write.IsCompleted() && std::chrono::steady_clock::now() < limit) {
            // Frames have to run for the outcome to arrive, but with a delta of zero they add no
            // game time, so waiting for the server does not use up a player's clock. The normal
            // delta is restored after each frame, so it also holds once the loop ends.
            driver.SetFrameDelta(0.0);
            Frame();
            driver.SetFrameDelta(FRAME_SECONDS);
        }
        // Code 0 stands for no error. A write still open after 10 s therefore shows ok false with
        // code 0, while a refused one carries the server's code, such as the -3 that LiveMatchTest
        // expects.
        const auto error = write.Error();
        return { { "ok", write.IsCompletedSuccessfully() }, { "code", error ? error->code : 0 } };
    }

    // A missing panel becomes JSON null, which a reader can tell from a clock that has not
    // started.
    static json Clock(const InfoPanel* panel)
    {
        if (panel == nullptr) {
            return nullptr;
        }
        return { { "started", panel->TimerStarted }, { "bank", panel->InPenaltyState },
            { "shown", panel->currentVisibleTime }, { "used", panel->penaltyConsumedF }, { "held", panel->paused } };
    }

    // The answer grows in stages: account and event fields come first, match fields once the
    // record is read, and board, clock and button fields once the gameplay scene has its
    // controller. A test that may ask early has to read the later keys with a default.
    json State()
    {
        json state = { { "uid", account->UserId() }, { "time", engine::Time::RealtimeSinceStartup() } };
        if (TimestampResolver::ServerTime != 0) {
            state["serverTime"] = TimestampResolver::GetServerCurrentTimestamp();
        }
        for (const auto& [id, count] : heard) {
            // The id is turned into text because a JSON object has text keys; a numeric index
            // would make "heard" an array. The key is absent until an event has been counted.
            state["heard"][std::to_string(id)] = count;
        }
        state["confirms"] = confirms;
        state["emoji"] = emoji;
        if (!match) {
            return state;
        }
        state["matchId"] = match->matchId;
        state["isHost"] = match->isHost;
        state["turnDecided"] = match->turnDecided;
        state["isMyTurn"] = match->isMyTurn;
        state["finished"] = match->gameFinished;
        state["dice"] = match->dice.numbers;
        state["turn"] = match->dice.turn;
        state["rollTimestamp"] = match->rollTimestamp;
        state["opponentDice"] = match->opponentDice;
        if (result) {
            state["result"] = { { "userWon", result->userWon }, { "winCount", result->winCount } };
        }
        GameController* controller = GameController::instance.Get();
        if (controller == nullptr) {
            return state;
        }
        const match::Board position = controller->GetPosition();
        // Checkers are given from this device's own side, so "user" on one device corresponds to
        // "opponent" on the other, and LiveMatchTest compares them crosswise.
        state["user"] = position.checkers[match::Board::PLAYER_USER];
        state["opponent"] = position.checkers[match::Board::PLAYER_OPPONENT];
        if (controller->doubleState) {
            state["cube"] = controller->doubleState->CurrentMultiplier;
        }
        const auto panelOf = [](const engine::Handle<engine::SceneObject>& place) {
            return place ? place->GetComponent<InfoPanel>() : nullptr;
        };
        state["userClock"] = Clock(panelOf(controller->UserInfoPanel));
        state["opponentClock"] = Clock(panelOf(controller->OpponentInfoPanel));
        state["respondDouble"] = controller->RespondDoublePanel && controller->RespondDoublePanel->IsOnShow();
        state["rollButton"] = match::test::ActiveObject(controller->rollButton);
        state["doneButton"] = match::test::ActiveObject(controller->doneButton);
        const ActionQueue* queue = ActionQueue::instance.Get();
        state["jobs"] = queue != nullptr && queue->HasActiveJob();
        state["rolling"] = controller->diceRoller && controller->diceRoller->IsRolling();
        state["autoEating"] = Sagemind::autoEating;
        return state;
    }

    // Receives both the local and the remote events and counts each by id. Three kinds also keep
    // their payload: the latest result replaces the one before, while confirms and emoji grow for
    // the life of the process, so tests compare their whole content or size.
    void Heard(int id, const std::any& data)
    {
        ++heard[id];
        if (id == Events::GAME_RESULT) {
            result = Events::DataOf<Events::GAME_RESULT>(data);
        } else if (id == Events::CONFIRM_MOVE_RESULT) {
            confirms.push_back(Events::DataOf<Events::CONFIRM_MOVE_RESULT>(data));
        } else if (id == Events::O_EMOJI_RECEIVED) {
            emoji.push_back(Events::DataOf<Events::O_EMOJI_RECEIVED>(data));
        }
    }

    // The declaration order is needed: members are initialised from top to bottom, and the UI
    // system is installed on the renderer, which must exist by then.
    render::HeadlessRenderer renderer;
    engine::TestDriver driver;
    ui::UiSystem& ui;
    UltimateAccountManager* account = nullptr;
    std::vector<DeviceTransport*> transports;
    std::shared_ptr<GameMatch> match;
    // True from the moment an id is accepted, and set back only when reading its record fails.
    bool matchRead = false;
    backend::ListenerHandle cmListener;
    std::shared_ptr<MatchResult> result;
    std::map<int, int> heard;
    std::vector<bool> confirms;
    std::vector<std::string> emoji;
    static inline const char tag = 0;
    // Declared after the fields that Heard fills, so the subscriptions start when those exist and
    // end before they are destroyed. They are also in place before the constructor's body runs, so
    // events raised there are counted.
    EventSubscription local{ Events::localEventHandlers,
        EventHandler(this, &tag, [this](EventSender, int id, const std::any& data) { Heard(id, data); }) };
    EventSubscription remote{ Events::remoteEventHandlers,
        EventHandler(this, &tag, [this](EventSender, int id, const std::any& data) { Heard(id, data); }) };
};

// In the child: serves commands until its input closes, then ends the process.
void RunIfDevice()
{
    const char* folder = std::getenv(DEVICE_VARIABLE);
    const char* port = std::getenv(PORT_VARIABLE);
    if (folder == nullptr || port == nullptr) {
        return;
    }
    Logger::LOG_ENABLED = true;
    // The log goes to a file in the device's folder, because standard output carries the "ready"
    // and "answer" lines that the parent reads.
    server::testing::LogOnlyInto(std::filesystem::path(folder) / "device.log");
    // Never destroyed: the process ends with its input, and the test removes its folder.
    static const auto device = std::make_unique<HeadlessDevice>(folder, std::stoi(port));
    {
        // Printed after the device has been constructed, so commands can be sent as soon as this
        // line is seen. Output to a pipe is buffered, hence the flush here and after each answer;
        // without it the parent would wait for a line that is still held back.
        std::printf("ready 1\n");
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) {
            json answer;
            // With exceptions turned off, malformed text gives a discarded value. That fails
            // is_object just as an array or a number does, so such a line gets an error answer and
            // commands and answers stay paired.
            const json command = json::parse(line, nullptr, false);
            answer = command.is_object() ? device->Run(command) : json{ { "error", "unreadable command" } };
            // dump() without an indent escapes line breaks inside strings, so an answer always
            // fits on one line.
            std::printf("answer %s\n", answer.dump().c_str());
            std::fflush(stdout);
        }
    }
    // Ends the process inside the environment's set-up, so the child never goes on to run the
    // tests itself.
    std::_Exit(0);
}

// gtest calls SetUp of a global environment before the first test, which is where a child turns
// into a device and an ordinary run passes straight through. gtest takes ownership of the
// registered object, so nothing here deletes it.
class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override { RunIfDevice(); }
};
::testing::Environment* const DEVICE_ENVIRONMENT = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

} // namespace
} // namespace e2e
