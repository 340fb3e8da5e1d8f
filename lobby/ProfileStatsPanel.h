// A player's figures: the date they joined, games, wins and losses with the
// win ratio, the highest bet, win and double, doubles offered and the four
// cups. It shows the signed-in player (and follows their records) or, opened
// from a leaderboard row, another player.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"
#include "platform/render/Sprite.h"

namespace DatabaseEntities {
class Profile;
class Stat;
} // namespace DatabaseEntities
namespace engine {
class SceneObject;
}
namespace ui {
class Image;
class Label;
} // namespace ui

class ProfileStatsPanel : public EventHandlerComponent {
public:
    struct CupImages {
        engine::Handle<ui::Image> c1;
        engine::Handle<ui::Image> c2;
        engine::Handle<ui::Image> c3;
        engine::Handle<ui::Image> c4;
    };
    static constexpr float CUP_ON = 255.0f / 255.0f;
    static constexpr float CUP_OFF = 89.0f / 255.0f;

    engine::Handle<ui::Label> playerSince;
    engine::Handle<ui::Label> gamesPlayed;
    engine::Handle<ui::Label> winRatio;
    engine::Handle<ui::Label> highestBet;
    engine::Handle<ui::Label> biggestWin;
    engine::Handle<ui::Label> wins;
    engine::Handle<ui::Label> highestDouble;
    engine::Handle<ui::Label> doublesOffered;
    engine::Handle<ui::Label> loses;
    engine::Handle<ui::Label> playerName;
    engine::Handle<ui::Label> playerLevel;
    engine::Handle<ui::Image> profileImage;
    engine::Handle<ui::Image> profileCountryCode;
    engine::Handle<engine::SceneObject> editProfileText;
    engine::Handle<engine::SceneObject> profileDimmer;
    CupImages cupImages;
    bool isUserPanel = true;

    void RefreshUi(const DatabaseEntities::Profile* profile, const DatabaseEntities::Stat* stat,
        const render::Sprite* avatarImg);
    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

    // "70%" for 7 wins and 3 losses, worked in single precision; "0%" without wins.
    static std::string WinRatioText(int winCount, int lossCount);
    // "16/64", or "0" for none.
    static std::string HighestDoubleText(int highest);
    // The UTC calendar date of a Unix time in milliseconds, "yyyy-MM-dd".
    static std::string JoinDate(std::int64_t unixMilliseconds);

protected:
    void Start() override;

private:
    void RefreshFromAccount();
};
