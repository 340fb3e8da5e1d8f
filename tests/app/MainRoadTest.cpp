// The main road of the game through the client program, as a player meets it.
#include "tests/app/MainRoad.h"

#include "bots/MegaPlayer.h"
#include "online/MatchMaker.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Time.h"
#include "tests/app/MainRoadPlayer.h"

namespace app::testing {
namespace {

class MainRoadTest : public MainRoad { };

TEST_F(MainRoadTest, AFirstStartGoesFromTheSplashToTheLobbyAndQuitsCleanly)
{
    const int status = Run({
        { "splash", 5.0, [] { return InScene("SplashScene"); } },
        { "lobby", 120.0, [] { return FirstCardShown() != nullptr; } },
        { "lobby drawn", 5.0,
            [] {
                Screenshot("road_lobby.png");
                return true;
            } },
    });
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_EQ(reached, (std::vector<std::string>{ "splash", "lobby", "lobby drawn" }));
    EXPECT_TRUE(log.Contains("backgammon: stopped after"));
}

// The road up to the board: the lobby, a tap on its first card, the search
// dialog, and the computer opponent after the board's search time, seated at
// the gameplay screen with its player component.
struct ToTheBoard {
    std::int64_t coinsBefore = -1;
    double searchSeconds = 0.0;
    double tappedAt = 0.0;
    double foundAt = 0.0;

    std::vector<MainRoad::Stage> Stages()
    {
        return {
            { "lobby", 120.0, [] { return MainRoad::FirstCardShown() != nullptr; } },
            { "tap on the first board", 10.0,
                [this] {
                    coinsBefore = MainRoad::Coins();
                    searchSeconds
                        = Kestrune::MatchMaker::instance().SearchTimeOf(MainRoad::FirstCardShown()->Board_->ID);
                    tappedAt = engine::Time::RealtimeSinceStartup();
                    MainRoad::Tap(MainRoad::FirstCardShown()->Object());
                    return true;
                } },
            { "searching", 5.0,
                [] {
                    if (!Kestrune::MatchMaker::instance().CurrentPanel()) {
                        return false;
                    }
                    MainRoad::Screenshot("road_search.png");
                    return true;
                } },
            { "gameplay against the computer", 180.0,
                [this] {
                    GameController* controller = GameController::instance.Get();
                    if (!MainRoad::InScene("GamePlayScene") || controller == nullptr
                        || !controller->GetMatch() || !controller->GetMatch()->turnDecided) {
                        return false;
                    }
                    foundAt = engine::Time::RealtimeSinceStartup();
                    return controller->GetMatch()->isBot
                        && controller->Object().GetComponent<bots::MegaPlayer>() != nullptr;
                } },
        };
    }
};

// Splash, lobby, a tap on the first board, the computer after the board's
// search time, and the player's first turn by taps on the board: roll, move,
// end the turn.
TEST_F(MainRoadTest, ATapOnTheFirstBoardFindsTheComputerAndThePlayerPlaysATurnByTaps)
{
    ToTheBoard road;
    MainRoadPlayer player;
    std::vector<Stage> stages = road.Stages();
    stages.push_back({ "a turn played by taps", 300.0, [&] {
                          player.Step();
                          if (player.turnsEnded == 0) {
                              return false;
                          }
                          Screenshot("road_board.png");
                          return true;
                      } });
    EXPECT_EQ(Run(stages), 0) << err.str();
    ASSERT_EQ(reached.size(), stages.size())
        << "last stage reached: " << (reached.empty() ? "none" : reached.back());
    // The search waited for a human for the board's search time before the computer came.
    EXPECT_GE(road.foundAt - road.tappedAt, road.searchSeconds);
    EXPECT_GE(player.taps, 3) << "a roll, at least one checker and the end of the turn";
}

// The whole road: after the board, a money game played by taps to its result
// screen, the coins settled, and back to the lobby. The computer gets its turn
// from the live exchange of moves after each of the player's Done.
TEST_F(MainRoadTest, AWholeMatchAgainstTheComputerFromTheLobbyAndBack)
{
    ToTheBoard road;
    MainRoadPlayer player;
    std::int64_t coinsAfter = -1;
    std::vector<Stage> stages = road.Stages();
    stages.push_back({ "played to the result screen", 1800.0, [&] {
                          if (engine::SceneObject* back = ShownButton("GoToLobby")) {
                              Screenshot("road_result.png");
                              Tap(*back);
                              return true;
                          }
                          player.Step();
                          return false;
                      } });
    stages.push_back({ "back in the lobby", 60.0, [&] {
                          if (FirstCardShown() == nullptr) {
                              return false;
                          }
                          Screenshot("road_back_in_lobby.png");
                          coinsAfter = Coins();
                          return true;
                      } });
    EXPECT_EQ(Run(stages), 0) << err.str();
    ASSERT_EQ(reached.size(), stages.size())
        << "last stage reached: " << (reached.empty() ? "none" : reached.back());
    EXPECT_GT(player.taps, 10);
    EXPECT_NE(coinsAfter, road.coinsBefore) << "the match's coins are settled";
}

} // namespace
} // namespace app::testing
