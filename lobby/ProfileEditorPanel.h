// The profile editor: two rows of avatars to pick from, a preview and the
// display name. Saving stores the avatar, the name (trimmed and capped) and
// the social picture's switch, which picking an avatar turns off.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/core/Prefab.h"

namespace engine {
class SceneObject;
}
namespace ui {
class Button;
class Image;
class InputField;
class Popup;
} // namespace ui

class ProfileEditorPanel : public engine::Component {
public:
    static constexpr float CELL_SIDE = 150.0f;
    static constexpr float CELL_GAP = 16.0f;

    std::vector<std::string> row1AvatarIds;
    std::vector<std::string> row2AvatarIds;
    engine::Handle<engine::SceneObject> avatarsRow1;
    engine::Handle<engine::SceneObject> avatarsRow2;
    // A cell: an image with a button, CELL_SIDE square.
    ui::Prefab avatarCell;
    engine::Handle<ui::Image> avatar;
    engine::Handle<ui::InputField> nameInputField;
    engine::Handle<ui::Button> saveButton;
    engine::Handle<ui::Button> saveFBButton;

    engine::Handle<ui::Popup> myself;
    std::string selectedAvatarId;
    bool overrideFBAvatar = false;

    void OpenDialog();
    void save();

    // The social-picture value stored with a save: off once an avatar is chosen.
    static std::string NextFb(const std::string& fb, bool avatarChanged);
    // The display name as stored: trimmed and cut to the setting's length.
    static std::string CleanName(const std::string& typed);

protected:
    void Wake() override;
    void Start() override;

private:
    void FillRow(const engine::Handle<engine::SceneObject>& row, const std::vector<std::string>& ids);
    void SetSaveInteractable(bool on);
};
