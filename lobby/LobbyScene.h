// The lobby scene ("MainScene", build index 1) built in code: the felt, the
// player's header and toolbar, the board pages with their five lights and the
// page arrow, the settings panel, the profile and statistics dialogs, the
// rating, rules and support dialogs and the lobby's other popups, and the
// controller with every reference set.
//
//     scenes.Register("MainScene", 1, LobbyScene::Build);
#pragma once

namespace engine {
class Scene;
class SceneObject;
} // namespace engine
class MainScene;

class LobbyScene {
public:
    static constexpr const char* SCREEN_CANVAS = "LobbyCanvas";
    static constexpr const char* POPUP_CANVAS = "LobbyPopupsCanvas";
    static constexpr float WIDTH = 1080.0f;
    static constexpr float HEIGHT = 1920.0f;
    // Where the board pages are on the screen, and one card.
    static constexpr float PAGES_Y = 420.0f;
    static constexpr float PAGES_HEIGHT = 1296.0f;
    static constexpr float CARD_X = 50.0f;
    static constexpr float CARD_GAP = 16.0f;
    static constexpr float CARD_WIDTH = 980.0f;
    static constexpr float CARD_HEIGHT = 240.0f;
    static constexpr const char* LIGHT_SOUND = "gem_bonus";

    // The scene's builder, as the scene loader calls it.
    static void Build(engine::Scene& scene);
    // The same; returns the controller.
    static MainScene& Build();

    // The parts the builder's pieces share.
    struct Parts {
        MainScene& lobby;
        engine::SceneObject& screen;
        engine::SceneObject& popups;
    };
};
