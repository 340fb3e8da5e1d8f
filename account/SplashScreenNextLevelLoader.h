// Step 4 of the start-up: the lobby's load. The load runs in the background
// and its progress fills this step's share; the scene replaces the splash
// scene once the run's success action has run (see SplashScreen::NeoInitialize),
// because a replaced scene takes its routines with it at once.
#pragma once

#include "account/SplashScreenDataFetcher.h"

class SplashScreen::NextLevelLoader : public SplashScreen::DataFetcher {
public:
    // The progress a background load holds at until it may replace the scene.
    static constexpr double LOADED_PROGRESS = 0.9;

    using DataFetcher::DataFetcher;

    engine::Routine Fetch() override;
    std::string_view Name() const override { return "NextLevelLoader"; }
};
