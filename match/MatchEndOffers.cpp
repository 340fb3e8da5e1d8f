// The double-XP and rematch offers of the result screen.
#include "match/MatchEndOffers.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/CoreHooks.h"
#include "core/DatabaseEntities/Profile.h"
#include "match/GameMatchHooks.h"
#include "match/MatchResult.h"
#include "platform/ui/popup/Popup.h"

namespace {

// Decides what the result screen shows. Show calls OffersDoubleXp, which tests country, coins and
// ad state, and switches the screen's objects to match; IsExcludedCountry uses Upper to ignore
// case.
std::string Upper(std::string_view text)
{
    std::string upper(text);
    std::transform(
        upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper;
}

void SetActive(const engine::Handle<engine::SceneObject>& object, bool active)
{
    if (object) {
        object->SetActive(active);
    }
}

} // namespace

bool MatchEndOffers::IsExcludedCountry(std::string_view countryCode)
{
    // This is a plain text search, so an empty country code is found at position 0 and counts as
    // excluded.
    return DOUBLE_XP_EXCLUDED_COUNTRIES.find(Upper(countryCode)) != std::string_view::npos;
}

bool MatchEndOffers::OffersDoubleXp(const DatabaseEntities::Profile& profile)
{
    return !IsExcludedCountry(profile.CountryCode) && profile.CoinBalance >= DOUBLE_XP_MIN_COINS
        && !GameMatchHooks::IsDoubleXpAdLimited() && GameMatchHooks::IsDoubleXpAdReady();
}

void MatchEndOffers::Show(const MatchResult& result, const Screen& screen)
{
    if (screen.noNetworkPanel) {
        screen.noNetworkPanel->Hide();
    }
    if (GameMatchHooks::setLastDoubleXpAmount) {
        GameMatchHooks::setLastDoubleXpAmount(result.userXPs);
    }
    // Until the profile is loaded, the double-XP objects keep the state they had.
    if (const auto profile = GameMatchHooks::Profile()) {
        const bool offer = OffersDoubleXp(*profile);
        for (const auto& object : screen.doubleXPS) {
            SetActive(object, offer);
        }
    }
    // The rematch buttons are only switched on here; outside a friend duel they are left as they
    // are.
    if (CoreHooks::IsFriendDuelSession()) {
        SetActive(screen.winnerRematchButton, true);
        SetActive(screen.loserRematchButton, true);
    }
}
