// The splash scene ("SplashScene", build index 0) as the player sees it: the
// felt backdrop with the emblem and the game's name, the status line, the
// progress bar with its percentage, the player's public id and the version,
// and the four dialogs (no connection with a retry, update required, account
// blocked, region not served), hidden until the start-up shows one. Its
// controller SplashScreen starts the start-up run when the scene starts and
// loads "MainScene" (index 1) when the run succeeds.
//
//     scenes.Register("SplashScene", 0, SplashScene::Build);
#pragma once

namespace engine {
class Scene;
}
class SplashScreen;

class SplashScene {
public:
    static constexpr const char* CANVAS_NAME = "SplashCanvas";
    static constexpr const char* DIALOG_CANVAS_NAME = "SplashDialogCanvas";
    static constexpr int CANVAS_ORDER = 0;
    static constexpr int DIALOG_CANVAS_ORDER = 100;

    static void Build(engine::Scene& scene);
    // The controller of the splash scene on show; null in any other scene.
    static SplashScreen* Controller();
};
