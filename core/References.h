// What the splash scene's dialog buttons call: leave the game (first opening
// the game's web page, for the forced-update dialog) and run the start-up
// sequence again (the no-internet dialog's retry).
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"

class References : public engine::Component {
public:
    // The game's web page (a setting of the build); empty opens nothing.
    static inline std::string appUrl;

    // The splash scene's SplashScreen.Initialize, set by the scene's builder.
    std::function<void()> splashScreenInitialize;

    // Opens appUrl in the browser when asked, then quits the app.
    void ExitGame(bool openAppUrl);
    void InitializeAgain();
};
