// The panel a screen shows for one player: avatar with the level on a star,
// name, flag, coins and the selected dice, built in code with the game's art
// and bound to a UserInfoLoader that fills it. The gameplay screen shows one
// for the user and one for the opponent; the lobby one for the user.
//
//     auto& info = canvas.Object().AddComponent<UserInfoLoader>();
//     const auto user = PlayerInfoPanel::Create(canvas.Object(), "UserPanel", { 40, 1700 },
//     PlayerInfoPanel::Side::User); const auto opponent = PlayerInfoPanel::Create(canvas.Object(),
//     "OpponentPanel", { 40, 40 }, PlayerInfoPanel::Side::Opponent); PlayerInfoPanel::Bind(info, user);
//     PlayerInfoPanel::Bind(info, opponent);
#pragma once

#include <string>

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Geometry.h"

namespace ui {
class Image;
class Label;
} // namespace ui
class UserInfoLoader;

class PlayerInfoPanel {
public:
    static constexpr float WIDTH = 1000.0f;
    static constexpr float HEIGHT = 180.0f;

    enum class Side { User, Opponent };

    // The panel's pieces, for binding and for the screen's own use (emoji
    // bubbles and clocks are placed next to them).
    struct Parts {
        Side side = Side::User;
        engine::Handle<engine::SceneObject> root;
        engine::Handle<ui::Image> avatar;
        engine::Handle<ui::Image> flag;
        engine::Handle<ui::Image> dice;
        engine::Handle<ui::Label> name;
        engine::Handle<ui::Label> level;
        engine::Handle<ui::Label> coins;
    };

    // A panel of WIDTH x HEIGHT design pixels with its top-left corner at
    // topLeft in parent, showing the default avatar until it is filled.
    static Parts Create(engine::SceneObject& parent, std::string name, render::Vec2 topLeft, Side side);
    // Adds the panel's labels and images to the loader's lists of its side.
    static void Bind(UserInfoLoader& loader, const Parts& parts);
};
