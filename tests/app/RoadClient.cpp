// One client of the two-client road, as a child process of the test program:
// the real client program headless on its own simulated clock and data
// folder, against the test's server. The test steps it: the program runs its
// frames until its clock reaches the time the test gives, then answers with
// what its screen shows and waits for the next command. What it does on the
// screen it does by taps, as MainRoad's player does. Elsewhere this file does
// nothing.
//
// Commands (one JSON object a line; each answered by "answer <json>"):
//     {"op":"step","until":s,"play":b}   frames until the clock reads s; with play, the player at the board
//     {"op":"tap","on":"card"}           a tap on the lobby's first card
//     {"op":"tap","on":"button","term":t} a tap on the button showing that term
//     {"op":"screenshot","name":n}       the screen saved under the build folder
//     {"op":"quit"}                      the program ends; it prints "ended <status>"
#include <gtest/gtest.h>
#include <unistd.h>

#include <any>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "bots/MegaPlayer.h"
#include "core/EventSubscription.h"
#include "core/Events.h"
#include "match/DoubleState.h"
#include "match/MatchResult.h"
#include "online/MatchMaker.h"
#include "platform/engine/Log.h"
#include "tests/app/MainRoad.h"
#include "tests/app/MainRoadPlayer.h"
#include "server/CommandedChild.h"

namespace app::testing {
namespace {

using nlohmann::json;

constexpr const char* FOLDER_VARIABLE = "BG_ROAD_CLIENT_FOLDER";
constexpr const char* SERVER_VARIABLE = "BG_ROAD_CLIENT_SERVER";
// A coordinator that says nothing for this long is gone.
constexpr auto COMMAND_PATIENCE = std::chrono::seconds(300);

void Answer(const json& answer)
{
    std::printf("answer %s\n", answer.dump().c_str());
    std::fflush(stdout);
}

class RoadClient {
public:
    // Runs the program until told to quit; returns its exit status.
    int Run(const std::filesystem::path& folder, const std::string& serverUrl)
    {
        std::ostringstream out;
        std::ostringstream err;
        const int status = client.Run(folder, { "--server", serverUrl }, out, err, [this] { return KeepRunning(); });
        engine::Log::Info("road client: " + out.str() + err.str());
        return status;
    }

private:
    // Before each frame: on while the clock is short of the step's end, else the next commands.
    bool KeepRunning()
    {
        if (!started) {
            started = true;
            const EventHandler heard(this, &tag, [this](EventSender, int id, const std::any& data) {
                if (id == Events::GAME_RESULT) {
                    result = Events::DataOf<Events::GAME_RESULT>(data);
                }
            });
            local.Subscribe(Events::localEventHandlers, heard);
            std::printf("ready 1\n");
            std::fflush(stdout);
            return Obey();
        }
        if (!client.waiter->Held()) {
            if (playing) {
                player.Step();
            }
            return true;
        }
        Answer(State());
        return Obey();
    }

    // Carries out commands until one lets frames run (true) or ends the program (false).
    bool Obey()
    {
        for (;;) {
            const auto line = server::testing::ChildProcess::ReadLineOf(STDIN_FILENO, COMMAND_PATIENCE);
            if (!line) {
                return false;
            }
            const json command = json::parse(*line, nullptr, false);
            const std::string op = command.is_object() ? command.value("op", "") : "";
            if (op == "quit") {
                return false;
            }
            if (op == "step") {
                client.waiter->HoldAt(command.value("until", 0.0));
                playing = command.value("play", false);
                if (!client.waiter->Held()) {
                    return true;
                }
                Answer(State());
            } else if (op == "tap") {
                Answer(Tap(command));
            } else if (op == "screenshot") {
                MainRoad::Screenshot(command.value("name", "road_client.png"));
                Answer(State());
            } else {
                Answer({ { "error", "unknown command " + op } });
            }
        }
    }

    json Tap(const json& command)
    {
        json answer = State();
        if (command.value("on", "") == "card") {
            BackgammonItem* card = MainRoad::FirstCardShown();
            answer["tapped"] = card != nullptr;
            if (card != nullptr) {
                answer["board"] = card->Board_->ID;
                answer["searchSeconds"] = Kestrune::MatchMaker::instance().SearchTimeOf(card->Board_->ID);
                MainRoad::Tap(card->Object());
            }
            return answer;
        }
        engine::SceneObject* button = MainRoad::ShownButton(command.value("term", ""));
        answer["tapped"] = button != nullptr;
        if (button != nullptr) {
            MainRoad::Tap(*button);
        }
        return answer;
    }

    json State() const
    {
        json state = { { "time", client.clock->MonotonicSeconds() },
            { "scene", engine::SceneLoader::Get().ActiveSceneName() },
            { "lobby", MainRoad::FirstCardShown() != nullptr },
            { "searching",
                Kestrune::MatchMaker::HasInstance() && Kestrune::MatchMaker::instance().CurrentPanel() },
            { "resultShown", MainRoad::ShownButton("GoToLobby") != nullptr }, { "taps", player.taps },
            { "turnsEnded", player.turnsEnded }, { "cubesTaken", player.cubesTaken } };
        if (UltimateAccountManager::HasInstance()) {
            state["uid"] = UltimateAccountManager::instance().UserId();
            state["coins"] = MainRoad::Coins();
        }
        const GameController* controller = GameController::instance.Get();
        if (controller != nullptr && controller->GetMatch()) {
            const auto& match = *controller->GetMatch();
            state["match"] = { { "id", match.matchId }, { "isBot", match.isBot },
                { "opponent", match.GetOpponentId() }, { "turnDecided", match.turnDecided },
                { "isMyTurn", match.isMyTurn }, { "finished", match.gameFinished },
                { "botPlayer", controller->Object().GetComponent<bots::MegaPlayer>() != nullptr } };
        }
        if (result) {
            state["result"] = { { "userWon", result->userWon }, { "opponentWon", result->opponentWon },
                { "winCount", result->winCount }, { "winnerCoins", result->winnerCoins },
                { "stake", result->doubleState ? result->doubleState->coinsOnBet : 0 },
                { "cube", result->doubleState ? result->doubleState->CurrentMultiplier : 0 },
                { "isBot", result->isBot }, { "price", result->board.Price } };
        }
        return state;
    }

    SimulatedClient client;
    MainRoadPlayer player;
    bool started = false;
    bool playing = false;
    std::shared_ptr<MatchResult> result;
    static inline const char tag = 0;
    EventSubscription local;
};

// In the child: runs the client until the test lets it go, then ends the process.
void RunIfRoadClient()
{
    const char* folder = std::getenv(FOLDER_VARIABLE);
    const char* serverUrl = std::getenv(SERVER_VARIABLE);
    if (folder == nullptr || serverUrl == nullptr) {
        return;
    }
    Logger::LOG_ENABLED = true;
    // Each start of the program in that folder adds to its log.
    server::testing::LogOnlyInto(std::filesystem::path(folder) / "client.log", std::ios::app);
    static RoadClient road;
    const int status = road.Run(folder, serverUrl);
    std::printf("ended %d\n", status);
    std::fflush(stdout);
    std::_Exit(0);
}

class RoadClientEnvironment : public ::testing::Environment {
public:
    void SetUp() override { RunIfRoadClient(); }
};
::testing::Environment* const ROAD_CLIENT_ENVIRONMENT
    = ::testing::AddGlobalTestEnvironment(new RoadClientEnvironment);

} // namespace
} // namespace app::testing
