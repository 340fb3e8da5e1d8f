// The star rating: one to five stars, a reward for rating, the store page for
// five stars and the support form for fewer. "Not now" stores a refusal and
// the time of it, after which the account does not ask again for a while.
#pragma once

#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace ui {
class Button;
class Image;
class Popup;
} // namespace ui

class RateDialog : public engine::Component {
public:
    static constexpr const char* USER_RATE_KEY = "user-rate";
    static constexpr const char* RATE_OFFERRED_KEY = "rate-offerred";
    static constexpr const char* RATE_OFFERRED_TIME_KEY = "rate-offerred-time";

    std::array<float, 5> rateOffsets = { 0.2f, 0.4f, 0.6f, 0.8f, 1.0f };
    engine::Handle<ui::Image> rateFilled;
    engine::Handle<ui::Button> submitButton;
    engine::Handle<ui::Button> notNowButton;
    engine::Handle<ui::Popup> supportDialog;
    int currentRate = 0;
    bool isForced = false;

    void SetRating(int rate);
    void Submit();
    void Cancel();

    // Coins for a rating of that many stars.
    static int RewardCoins(int stars);

private:
    void Reward();
    void HideSelf();
};
