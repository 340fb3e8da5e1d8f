// Filling the player and opponent labels, their counts and the bus reactions.
#include "account/UserInfoLoader.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "core/Backgammon.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/LevelUpManager.h"
#include "core/Logger.h"
#include "match/DoubleState.h"
#include "match/GameControllerView.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "match/GamePlayTracker.h"
#include "match/MatchResult.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/popup/Popup.h"

namespace {

// Handles whose object is already gone give null and are skipped, so the lists may hold dead
// entries and callers need no check of their own. An empty list does nothing.
template <class T, class F> void ForEach(const std::vector<engine::Handle<T>>& items, F&& action)
{
    for (const auto& item : items) {
        if (T* const live = item.Get()) {
            action(*live);
        }
    }
}

void SetText(const UserInfoLoader::Labels& labels, const std::string& text)
{
    ForEach(labels, [&](ui::Label& label) { label.SetText(text); });
}

// A name a player chose: shown as typed whatever the label's mode.
void SetTypedText(const UserInfoLoader::Labels& labels, const std::string& text)
{
    ForEach(labels, [&](ui::Label& label) { label.SetTypedText(text); });
}

// An empty flag is passed on as well: ShowFlag then hides each image instead of leaving the last
// flag on view.
void ShowFlags(const UserInfoLoader::Images& images, const render::Sprite& flag)
{
    ForEach(images, [&](ui::Image& image) { UserInfoLoader::ShowFlag(image, flag); });
}

// The loader shows the picture as the override sprite and nothing of its own
// when the avatar is unknown, so each image keeps the default avatar beneath.
void ShowAvatar(
    const UserInfoLoader::Images& images, const DatabaseEntities::Profile& profile, Backgammon::Panel panel)
{
    ForEach(images, [&](ui::Image& image) {
        // Only an image with no sprite gets the default, so a picture already set on it stays as
        // the one beneath.
        if (!image.GetSprite()) {
            image.SetSprite(Backgammon::loadAvatar(Backgammon::DEFAULT_AVATAR));
        }
        Backgammon::LoadAvatar(&profile, image.GetHandle<ui::Image>(), panel);
    });
}

// A dice skin without an icon leaves the image as it was.
void ShowDice(const UserInfoLoader::Images& images, const std::string& diceId)
{
    const render::Sprite icon = Backgammon::LoadDiceIcon(diceId);
    if (!icon) {
        return;
    }
    ForEach(images, [&](ui::Image& image) {
        image.SetSprite(icon);
        // Both sprites are set because an override is drawn in place of the plain sprite; one left
        // from an earlier skin would otherwise hide the new icon.
        image.SetOverrideSprite(icon);
        image.SetEnabled(true);
    });
}

std::string CoinText(std::int64_t coins, bool shortForm)
{
    return shortForm ? ExtensionMethods::ToKMB(coins) : ExtensionMethods::ToReadableFormat(coins);
}

// The counting tween works in int, so a 64-bit amount is held at the int limits rather than
// wrapped: 3,000,000,000 becomes 2,147,483,647, not a negative number.
int ToCount(std::int64_t value)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string Trimmed(std::string text)
{
    constexpr std::string_view WHITE_SPACE = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(WHITE_SPACE);
    // Text of nothing but white space ends here; going on would call substr with npos, which
    // throws.
    if (first == std::string::npos) {
        return {};
    }
    // The + 1 makes the last position inclusive: for " 1200 " first is 1 and last is 4, so 4
    // characters are kept, "1200".
    return text.substr(first, text.find_last_not_of(WHITE_SPACE) - first + 1);
}

// One label counting from `from` to `to`, each step written by the formatter.
// A count already running on the label gives way to the new one.
void CountOn(ui::Label& label, std::int64_t from, std::int64_t to, double duration, double delay,
    const std::function<std::string(int)>& formatter)
{
    ui::Tweens& tweens = ui::UiSystem::Instance().GetTweens();
    // This must come before the new tween is given the same target, or it would end that one too.
    // Without it two counts would write to one label in turn.
    tweens.KillTarget(&label);
    const auto tween = ExtensionMethods::AnimateNumber(
        { label.GetHandle<ui::Label>() }, ToCount(from), ToCount(to), duration, delay, formatter);
    // The label's address is the tween's tag; the next CountOn on this label finds the running
    // count by it.
    tween->SetTarget(&label);
    // With a formatter the start value is written at once, so the label reads properly formatted
    // even while a delay runs.
    if (formatter) {
        label.SetText(formatter(ToCount(from)));
    }
}

// The level manager's figure wins once it is above zero. Until then the level is worked out from
// the profile's XP, and with no profile the manager's figure is returned as it is, even zero.
std::int32_t CurrentLevel(const DatabaseEntities::Profile* profile)
{
    const std::int32_t level = LevelUpManager::instance().level;
    if (level > 0 || profile == nullptr) {
        return level;
    }
    // Before the level manager has seen an XP figure.
    return LevelUpManager::XPsToLevel(profile->XP);
}

} // namespace

// An empty flag disables the image but leaves its old sprite in place; a later call with a real
// flag replaces the sprite and enables the image again.
void UserInfoLoader::ShowFlag(ui::Image& image, const render::Sprite& flag)
{
    if (flag) {
        image.SetSprite(flag);
    }
    image.SetEnabled(static_cast<bool>(flag));
}

void UserInfoLoader::Start()
{
    // The app's tweens ease linearly by default already.
    LoadData(true);
    LoadOpponentData();
}

// Gives the controller only once it has a double state, so callers can take null to mean that
// there is no match to read stakes from.
GameControllerView* UserInfoLoader::ControllerInMatch()
{
    GameControllerView* const controller = GameMatchHooks::GameController().Get();
    return controller != nullptr && controller->GetDoubleState() ? controller : nullptr;
}

// Refills the player's side from the cached profile and can be run again at any time; the bus
// handler does so on profile, level and dice changes. Without a profile the labels keep what they
// show.
void UserInfoLoader::LoadData(bool skipAnimation)
{
    const auto profile = GameMatchHooks::Profile();
    if (!profile) {
        return;
    }
    SetTypedText(userNameTexts, profile->Name);
    ShowFlags(userFlagImages, Backgammon::loadUserFlag());
    ShowAvatar(userAvatarImages, *profile, Backgammon::Panel::User);
    ShowCoins(profile->CoinBalance, skipAnimation);
    ShowGems(profile->GemBalance, skipAnimation);
    ShowUserLevel();
    const std::string hourlyBonus = std::to_string(LevelUpManager::instance().GetHourlyBonusForLevel());
    ForEach(levelHourlyBonusTexts,
        [&](ui::Label& label) { label.SetParameter(COIN_VALUE_PARAMETER, hourlyBonus); });

    GameControllerView* const controller = ControllerInMatch();
    // Outside a match the fill ends here, so neither the dice icon nor the single-shot removal
    // below happens in the lobby.
    if (controller == nullptr) {
        return;
    }
    ShowNextDouble(*controller);
    if (!userDefaultDiceImages.empty()) {
        ShowDice(userDefaultDiceImages, GameMatchHooks::DefaultDice());
    }
    // A single-shot loader removes its object only after a fill made during a match; earlier fills
    // leave it in place to react to later events. Start still calls LoadOpponentData after this,
    // so it relies on the component outliving the call.
    if (singleShot) {
        Object().Destroy();
    }
}

void UserInfoLoader::ShowCoins(std::int64_t coins, bool skipAnimation)
{
    ForEach(userCoinTexts, [&](ui::Label& label) {
        const std::string text = CoinText(coins, shortCoinBalance);
        // Counting needs an active label with an older, different text to start from. The short
        // form is always written directly, since it is not meant to be read back as a number.
        const bool animate = !shortCoinBalance && label.Object().IsActiveInHierarchy() && !skipAnimation
            && balanceAnimateDuration > 0 && text != label.Text() && !label.Text().empty();
        if (!animate) {
            label.SetText(text);
            return;
        }
        // The label's own text is the start value, so no previous balance is stored. With "1,200"
        // shown and 1500 coins, the commas go, "1200" is parsed and the count runs from 1200 to
        // 1500. If a count is still running, the new one goes on from the figure it had reached.
        std::string digits = label.Text();
        std::erase(digits, ',');
        digits = Trimmed(std::move(digits));
        const auto shown = ExtensionMethods::ParseInvariantLong(digits);
        // Text that is no number is logged, and the balance is written without a count.
        if (!shown) {
            Logger::LogError("UserInfoLoader: not a number: " + label.Text());
            Logger::LogInconsistency("CantParseNumber: " + label.Text() + " >> " + digits);
            label.SetText(text);
            return;
        }
        CountOn(label, *shown, coins, balanceAnimateDuration, 0.0,
            [](int value) { return ExtensionMethods::ToReadableFormat(value); });
    });
}

void UserInfoLoader::ShowGems(std::int64_t gems, bool skipAnimation)
{
    ForEach(userGemTexts, [&](ui::Label& label) {
        // Gem labels are written without separators, so their text is parsed as it stands.
        // Placeholder or empty text simply gets the new balance, with nothing logged.
        const auto shown = skipAnimation ? std::nullopt : ExtensionMethods::ParseInvariantLong(label.Text());
        if (!shown) {
            label.SetText(std::to_string(gems));
            return;
        }
        CountOn(label, *shown, gems, balanceAnimateDuration, 0.0, {});
    });
}

void UserInfoLoader::ShowUserLevel()
{
    const std::int32_t level = CurrentLevel(GameMatchHooks::Profile().get());
    SetText(userLevelTexts, std::to_string(level));
    SetText(
        gemRewardedForLevelUpTexts, std::to_string(LevelUpManager::instance().GetGemRewardsForLevel(level)));
}

void UserInfoLoader::ShowNextDouble(const GameControllerView& controller)
{
    const auto cube = controller.GetDoubleState();
    if (!cube) {
        return;
    }
    SetText(nextDoubleAmountTexts, fmt::format("{}X", cube->NextMultiplier));
    SetText(nextBetPriceTexts, std::to_string(cube->GetNextBetPrice()));
}

// Does nothing until the match has an opponent profile; the GAME_FOUND and GAME_STARTS events and
// the remote profile event call it again later.
void UserInfoLoader::LoadOpponentData()
{
    const auto match = GameMatchHooks::CurrentMatch();
    if (!match || !match->profile) {
        return;
    }
    const DatabaseEntities::Profile& opponent = *match->profile;
    SetTypedText(opponentNameTexts, opponent.Name);
    ShowFlags(opponentFlagImages, Backgammon::loadFlag(opponent.CountryCode));
    ShowAvatar(opponentAvatarImages, opponent, Backgammon::Panel::Opponent);
    // The opponent's level always comes from the XP, because the level manager's own level is the
    // local player's.
    SetText(opponentLevelTexts, std::to_string(LevelUpManager::XPsToLevel(opponent.XP)));
    SetText(opponentCoinBalanceTexts, CoinText(opponent.CoinBalance, shortCoinBalance));
    if (!opponentDefaultDiceImages.empty()) {
        ShowDice(opponentDefaultDiceImages, match->opponentDice);
    }
}

void UserInfoLoader::ShowResult(const std::any& data)
{
    const auto& result = Events::DataOf<Events::GAME_RESULT>(data);
    if (!result) {
        return;
    }
    SetText(userWinsTexts, std::to_string(result->userWinCount()));
    SetText(opponentWinsTexts, std::to_string(result->opponentWinCount()));
    // Winnings count up from zero whatever the label held before, after a short delay; gems and
    // win counts are written at once.
    ForEach(xpWonTexts, [&](ui::Label& label) {
        CountOn(label, 0, result->userXPs, RESULT_COUNT_SECONDS, RESULT_COUNT_DELAY, {});
    });
    ForEach(coinWonTexts, [&](ui::Label& label) {
        CountOn(label, 0, result->userCoins(), RESULT_COUNT_SECONDS, RESULT_COUNT_DELAY, {});
    });
    SetText(gemWonTexts, std::to_string(result->userGems));
    SetText(userLevelTexts, std::to_string(CurrentLevel(GameMatchHooks::Profile().get())));
}

// ANIMATION_EVENT can come from other popups too, so the cost is worked out only when the sender
// is this match's resign popup and the action is Show.
void UserInfoLoader::ShowResignCost(EventSender sender, const std::any& data)
{
    ui::Label* const forfeit = resignForfeitText.Get();
    const GameControllerView* const controller = GameMatchHooks::GameController().Get();
    if (isMainScene || forfeit == nullptr || controller == nullptr
        || Events::DataOf<Events::ANIMATION_EVENT>(data) != static_cast<int>(ui::PopupAction::Show)) {
        return;
    }
    const ui::Popup* const resign = controller->GetResignPopup().Get();
    const GamePlayTracker* const tracker = controller->GetGamePlayTracker();
    if (resign == nullptr || tracker == nullptr || sender.As<ui::Popup>() != resign) {
        return;
    }
    // The cost is a preview: the tracker is asked for the result the match would have if the user
    // resigned now. If it gives none, the label keeps its text.
    GamePlayTracker::GameEnd resigning;
    resigning.userResigned = true;
    if (const auto preview = tracker->generateMatchResult(resigning)) {
        forfeit->SetText(std::to_string(preview->looserCoins()));
    }
}

void UserInfoLoader::handleEvent(EventSender sender, int eventId, const std::any& data)
{
    switch (eventId) {
    case Events::PROFILE_UPDATED:
    case Events::LEVEL_UP:
        LoadData(false);
        break;
    case Events::DEFAULT_DICE_CHANGED:
        // Without dice images there is nothing here that the event could change, so the full
        // reload is spared.
        if (!userDefaultDiceImages.empty()) {
            LoadData(false);
        }
        break;
    case Events::GAME_FOUND:
    case Events::GAME_STARTS:
        LoadOpponentData();
        break;
    case Events::GAME_RESULT:
        ShowResult(data);
        break;
    case Events::ANIMATION_EVENT:
        ShowResignCost(sender, data);
        break;
    case Events::DOUBLE_STATE_CHANGED:
        if (!isMainScene) {
            if (GameControllerView* const controller = ControllerInMatch()) {
                ShowNextDouble(*controller);
            }
        }
        break;
    case Events::GEMS_GAINED:
        if (!isMainScene) {
            // Shows the gain of this event alone, not a running sum: a gain of 5 reads "+5" and
            // the next one replaces it.
            SetText(gainedGemsDuringGameTexts, fmt::format("+{}", Events::DataOf<Events::GEMS_GAINED>(data)));
        }
        break;
    case Events::FORGET_CURRENT_MATCH:
        // Once the match is forgotten the loader leaves the bus, and the labels keep their last
        // values.
        UnsubscribeFromBus();
        break;
    default:
        break;
    }
}

void UserInfoLoader::handleRemoteEvent(EventSender /*sender*/, int eventId, const std::any& /*data*/)
{
    // A dice change matters only if there are opponent dice images; a profile change always
    // reloads the whole opponent side.
    if (eventId == Events::O_PROFILE_UPDATED
        || (eventId == Events::O_DEFAULT_DICE_CHANGED && !opponentDefaultDiceImages.empty())) {
        LoadOpponentData();
    }
}
