// The one component that fills the labels and images showing the player
// (name, flag, avatar, coins, gems, level, hourly bonus, selected dice) and,
// in a match, the opponent, the cube's next stake and the result numbers. A
// screen places it and binds whichever of its lists it needs (empty slots are
// skipped); it refreshes itself on the events that change what it shows and
// counts balance changes up or down. Names come from the players and always
// show as typed, never as markup.
//
//     auto& info = canvas.Object().AddComponent<UserInfoLoader>();
//     info.balanceAnimateDuration = 0.5;
//     info.userNameTexts.push_back(nameLabel);       // or PlayerInfoPanel::Bind
#pragma once

#include <any>
#include <cstdint>
#include <vector>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"
#include "platform/render/Sprite.h"

namespace ui {
class Image;
class Label;
} // namespace ui
class GameControllerView;

class UserInfoLoader : public EventHandlerComponent {
public:
    using Labels = std::vector<engine::Handle<ui::Label>>;
    using Images = std::vector<engine::Handle<ui::Image>>;

    // The named parameter of the hourly-bonus texts.
    static constexpr const char* COIN_VALUE_PARAMETER = "COIN_VALUE";
    // The count-up of the finished match's coins and XP.
    static constexpr double RESULT_COUNT_SECONDS = 1.0;
    static constexpr double RESULT_COUNT_DELAY = 1.0;

    UserInfoLoader()
        : EventHandlerComponent(true)
    {
    }

    // Seconds the coin and gem counts take to reach a new balance.
    double balanceAnimateDuration = 0.0;
    // Coins as 1.5K, 2.3M instead of 1,500 and 2,300,000.
    bool shortCoinBalance = false;
    Labels userNameTexts;
    Labels userLevelTexts;
    Labels userCoinTexts;
    Labels userGemTexts;
    Images userFlagImages;
    Images userAvatarImages;
    Labels userWinsTexts;
    Labels opponentWinsTexts;
    Labels opponentNameTexts;
    Labels opponentLevelTexts;
    Labels opponentCoinBalanceTexts;
    Images opponentFlagImages;
    Images opponentAvatarImages;
    Labels coinWonTexts;
    Labels gemWonTexts;
    Labels xpWonTexts;
    // Labels whose term takes the free-coin amount as COIN_VALUE.
    Labels levelHourlyBonusTexts;
    Labels gemRewardedForLevelUpTexts;
    Labels nextDoubleAmountTexts;
    Labels nextBetPriceTexts;
    Labels gainedGemsDuringGameTexts;
    engine::Handle<ui::Label> resignForfeitText;
    // In the lobby: the match-only reactions are skipped.
    bool isMainScene = false;
    Images userDefaultDiceImages;
    Images opponentDefaultDiceImages;
    // Fill once in a match, then destroy this component's object.
    bool singleShot = false;

    // The player's labels and images from the account's profile; balances
    // count from what the labels show unless skipAnimation.
    void LoadData(bool skipAnimation);
    // The opponent's from the current match.
    void LoadOpponentData();

    // A flag on an image; a country without one shows no flag rather than an empty box.
    static void ShowFlag(ui::Image& image, const render::Sprite& flag);

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;
    void handleRemoteEvent(EventSender sender, int eventId, const std::any& data) override;

protected:
    void Start() override;

private:
    void ShowCoins(std::int64_t coins, bool skipAnimation);
    void ShowGems(std::int64_t gems, bool skipAnimation);
    void ShowUserLevel();
    // The cube's next value and the stake after it.
    void ShowNextDouble(const GameControllerView& controller);
    void ShowResult(const std::any& data);
    void ShowResignCost(EventSender sender, const std::any& data);
    // The game scene's controller while it has a cube, else null.
    static GameControllerView* ControllerInMatch();
};
