// The rating dialog's stars, reward and answers.
#include "lobby/RateDialog.h"

#include "account/AccountWrites.h"
#include "account/IsoDate.h"
#include "account/UltimateAccountManager.h"
#include "core/AppPreferences.h"
#include "core/Logger.h"
#include "lobby/LobbyHooks.h"
#include "lobby/LobbyLinks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/device/DeviceActions.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/widgets/Button.h"

namespace {

// Carries a star rating from the first tap to the stored result. SetRating keeps the number in
// currentRate, and Submit reads it to choose the follow-up, the reward and the value reported to
// the account; Cancel reports 0 instead. Both paths store the time of the offer, pass on isForced
// and hide the popup.
void StoreOfferTime()
{
    AppPreferences::SetString(RateDialog::RATE_OFFERRED_TIME_KEY, IsoDate::Format(engine::Time::UtcNow()));
}

} // namespace

int RateDialog::RewardCoins(int stars)
{
    switch (stars) {
    case 5:
        return 300;
    case 4:
        return 200;
    // One to three stars, and any number outside the scale, earn the base amount.
    default:
        return 100;
    }
}

void RateDialog::SetRating(int rate)
{
    currentRate = rate;
    if (ui::Button* submit = submitButton.Get()) {
        submit->SetInteractable(rate > 0);
    }
    if (ui::Image* stars = rateFilled.Get()) {
        // The table is indexed from zero: three stars read rateOffsets[2], a fill of 0.6. A rate
        // outside 1 to 5 empties the stars and never reaches the array.
        stars->SetFillAmount(rate >= 1 && rate <= 5 ? rateOffsets[rate - 1] : 0.0f);
    }
}

void RateDialog::Cancel()
{
    // Clears the stars and locks the submit button again, so the next showing starts blank.
    SetRating(0);
    StoreOfferTime();
    AppPreferences::Save();
    UltimateAccountManager::instance().SetUserRate(0, isForced);
    HideSelf();
}

void RateDialog::Submit()
{
    Logger::Log("RD: RequestingRate");
    AppPreferences::SetInt(USER_RATE_KEY, currentRate);
    if (currentRate == 5) {
        // A store page that fails to open is only logged; the reward and the report still follow.
        if (!ui::DeviceActions::OpenUrl(LobbyLinks::storePage)) {
            Logger::Log("RD: the store page does not open here: " + LobbyLinks::storePage);
        }
    } else if (ui::Popup* support = supportDialog.Get()) {
        support->Show();
    }
    // Reward also saves the preferences, which includes the rating set at the top of this method.
    Reward();
    UltimateAccountManager::instance().SetUserRate(currentRate, isForced);
    HideSelf();
}

void RateDialog::Reward()
{
    const int coins = RewardCoins(currentRate);
    if (LobbyHooks::showRatingReward) {
        LobbyHooks::showRatingReward(coins);
    } else {
        // Without the reward popup the coins are credited straight away.
        AccountWrites::AddCoins(UltimateAccountManager::instance(), coins);
    }
    AppPreferences::SetInt(RATE_OFFERRED_KEY, 1);
    StoreOfferTime();
    AppPreferences::Save();
}

void RateDialog::HideSelf()
{
    if (ui::Popup* popup = GetComponent<ui::Popup>()) {
        popup->Hide();
    }
}
