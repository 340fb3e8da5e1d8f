// The main road of the game through the client program, as a player meets it.
#include "tests/app/MainRoad.h"

#include "account/UltimateAccountManager.h"
#include "lobby/BackgammonItem.h"
#include "lobby/LobbyBackgammonsLoader.h"
#include "lobby/MainScene.h"
#include "platform/engine/LogCapture.h"

namespace app::testing {
namespace {

// The lobby's cards are on screen and take taps.
bool LobbyShown()
{
    if (!MainRoad::InScene("MainScene") || MainScene::instance.Get() == nullptr) {
        return false;
    }
    const auto* loader = MainScene::instance->Object().GetComponent<LobbyBackgammonsLoader>();
    return loader != nullptr && !loader->uiBoards.empty() && loader->uiBoards.front().Get() != nullptr
        && loader->uiBoards.front()->Object().IsActiveInHierarchy();
}

class MainRoadTest : public MainRoad {};

TEST_F(MainRoadTest, AFirstStartGoesFromTheSplashToTheLobbyAndQuitsCleanly)
{
    const int status = Run({
        { "splash", 5.0, [] { return InScene("SplashScene"); } },
        { "lobby", 120.0, [] { return LobbyShown(); } },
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

} // namespace
} // namespace app::testing
