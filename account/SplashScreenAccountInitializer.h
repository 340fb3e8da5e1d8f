// Step 3 of the start-up: the account. It signs in and loads the player's
// records, shows the public id, refuses a banned account (without a retry)
// and stamps the app's version on the profile.
#pragma once

#include "account/SplashScreenDataFetcher.h"

class SplashScreen::AccountInitializer : public SplashScreen::DataFetcher {
public:
    static constexpr double BAN_READ_WAIT_SECONDS = 10.0;

    using DataFetcher::DataFetcher;

    engine::Routine Fetch() override;
    std::string_view Name() const override { return "AccountInitializer"; }
};
