// The lobby's popups, each built onto the controller's references: the
// settings panel, the profile and statistics dialogs, and the rating, rules,
// support, board-info, unlock and message popups.
#pragma once

#include "lobby/LobbyScene.h"

#include "platform/engine/Handle.h"

namespace engine {
class SceneObject;
}
namespace ui {
class Popup;
}

class LobbyDialogs {
public:
    // Each returns the popup the screen's buttons open, where there is one.
    static engine::Handle<ui::Popup> BuildSettings(const LobbyScene::Parts& parts);
    // The statistics open on a tap of opener; the editor from the statistics.
    static void BuildProfile(const LobbyScene::Parts& parts, engine::SceneObject& opener);
    static engine::Handle<ui::Popup> BuildSupport(const LobbyScene::Parts& parts);
    static void BuildRating(const LobbyScene::Parts& parts, const engine::Handle<ui::Popup>& support);
    // Returns the unlock-by-gems popup the cards hand to match-making.
    static engine::Handle<ui::Popup> BuildBoardPopups(const LobbyScene::Parts& parts);
    static void BuildMessages(const LobbyScene::Parts& parts);
};
