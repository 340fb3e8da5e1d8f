// Picking an avatar and a name and saving them to the account.
#include "lobby/ProfileEditorPanel.h"

#include "account/UltimateAccountManager.h"
#include "core/Backgammon.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "lobby/LobbyLinks.h"
#include "lobby/TextTrim.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/InputField.h"

// Lets the player pick an avatar and a name, and sends both to the account together with an fb
// string adjusted to the avatar choice. Waking fills two rows of avatar cells, whose taps record
// the choice in selectedAvatarId and overrideFBAvatar. OpenDialog resets that state from the
// profile before showing the popup, so it has to run before each editing session. Typing and
// tapping only enable the save button; nothing reaches the account until save cleans the name,
// derives the new fb value and hides the popup.
std::string ProfileEditorPanel::NextFb(const std::string& fb, bool avatarChanged)
{
    if (!avatarChanged) {
        return fb;
    }
    const auto colon = fb.find(':');
    // The part before the first colon is kept: "abc:on" becomes "abc:off". Text of two characters
    // or fewer, or without a colon, becomes empty.
    if (fb.size() > 2 && colon != std::string::npos) {
        return fb.substr(0, colon) + ":off";
    }
    return "";
}

std::string ProfileEditorPanel::CleanName(const std::string& typed)
{
    // Trimming comes first, so leading spaces do not use up the permitted length.
    return TextTrim::Cap(TextTrim::Trim(typed), LobbyLinks::maxNameLength);
}

void ProfileEditorPanel::Wake()
{
    if (auto* popup = GetComponent<ui::Popup>()) {
        myself = popup->GetHandle<ui::Popup>();
    }
    FillRow(avatarsRow1, row1AvatarIds);
    FillRow(avatarsRow2, row2AvatarIds);
}

void ProfileEditorPanel::FillRow(const engine::Handle<engine::SceneObject>& row, const std::vector<std::string>& ids)
{
    engine::SceneObject* parent = row.Get();
    // Without a row or a cell to copy, the row stays empty and the rest of the panel still works.
    if (parent == nullptr || !avatarCell) {
        return;
    }
    const engine::Handle<ProfileEditorPanel> self = GetHandle<ProfileEditorPanel>();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        engine::SceneObject& cell = avatarCell.Instantiate(parent);
        cell.SetName(ids[i]);
        ui::RectTransform& place = ui::RectTransform::Of(cell);
        // Cells run left to right from x = 0, each one side plus one gap further: cell 2 starts at
        // 2 * (CELL_SIDE + CELL_GAP).
        place.SetTopLeftRect(static_cast<float>(i) * (CELL_SIDE + CELL_GAP), 0, CELL_SIDE, CELL_SIDE);
        place.SetScale(1.0f);
        ui::Image* image = cell.GetComponent<ui::Image>();
        if (image != nullptr) {
            image->SetSprite(Backgammon::loadAvatar(ids[i]));
        }
        ui::Button* button = cell.GetComponent<ui::Button>();
        // The copied cell may come without a button, so one is added to make it respond to taps.
        if (button == nullptr) {
            button = &cell.AddComponent<ui::Button>();
        }
        // Stays empty when the cell has no image. A tap then leaves the preview alone but still
        // selects the avatar.
        const engine::Handle<ui::Image> picture = image != nullptr ? image->GetHandle<ui::Image>() : engine::Handle<ui::Image>();
        // The listener lives longer than this loop, so it gets its own copy of the id.
        const std::string id = ids[i];
        button->onClick.AddListener([self, picture, id] {
            if (!self) {
                return;
            }
            if (ui::Image* preview = self->avatar.Get(); preview != nullptr && picture) {
                preview->SetOverrideSprite(picture->GetSprite());
            }
            self->selectedAvatarId = id;
            self->SetSaveInteractable(true);
            // Set even when the tapped avatar is the current one, so save treats a deliberate tap
            // as a change although the ids are equal.
            self->overrideFBAvatar = true;
        });
    }
}

void ProfileEditorPanel::Start()
{
    const engine::Handle<ProfileEditorPanel> self = GetHandle<ProfileEditorPanel>();
    if (ui::InputField* name = nameInputField.Get()) {
        name->SetCharacterLimit(static_cast<int>(LobbyLinks::maxNameLength));
        name->onValueChanged.AddListener([self](const std::string& text) {
            if (self) {
                // The cleaned text is tested, so a name made only of spaces keeps the save button
                // disabled.
                self->SetSaveInteractable(!CleanName(text).empty());
            }
        });
    }
}

void ProfileEditorPanel::SetSaveInteractable(bool on)
{
    if (ui::Button* button = saveButton.Get()) {
        button->SetInteractable(on);
    }
}

void ProfileEditorPanel::OpenDialog()
{
    const auto profile = UltimateAccountManager::instance().Profile();
    selectedAvatarId = profile ? profile->AvatarId : std::string();
    if (ui::InputField* name = nameInputField.Get()) {
        // Filled without notification, so loading the present name does not count as typing and
        // enable the save button.
        name->SetText(profile ? profile->Name : std::string(), ui::Notify::No);
    }
    if (ui::Button* fb = saveFBButton.Get()) {
        fb->SetInteractable(true);
    }
    if (ui::Image* preview = avatar.Get()) {
        // Drops the picture left by a tap in an earlier session before the profile's own avatar is
        // loaded.
        preview->SetOverrideSprite({});
        Backgammon::LoadAvatar(profile.get(), avatar, Backgammon::Panel::User);
    }
    // Nothing has been edited yet. Saving becomes possible after an avatar tap or a usable name.
    SetSaveInteractable(false);
    overrideFBAvatar = false;
    if (ui::Popup* popup = myself.Get()) {
        popup->Show();
    }
}

void ProfileEditorPanel::save()
{
    auto& account = UltimateAccountManager::instance();
    const auto profile = account.Profile();
    if (!profile) {
        return;
    }
    // The field holds the raw text, so it is cleaned again here. A missing field counts as an
    // empty name, which ends the save with the popup still open.
    const std::string name = CleanName(nameInputField ? nameInputField->Text() : std::string());
    if (name.empty()) {
        return;
    }
    std::string fb = profile->fb;
    Logger::Log("OldAvatar: " + profile->AvatarId + ", NewAvatar: " + selectedAvatarId);
    // Either a different id or a tap on an avatar counts as a change; a name edit alone passes fb
    // on unmodified.
    fb = NextFb(fb, profile->AvatarId != selectedAvatarId || overrideFBAvatar);
    account.EditProfile(selectedAvatarId, name, fb);
    if (ui::Popup* popup = myself.Get()) {
        popup->Hide();
    }
    // The follow-up runs after the popup has hidden, when the panel may be gone, so it holds a
    // handle and its own copy of fb.
    const engine::Handle<ProfileEditorPanel> self = GetHandle<ProfileEditorPanel>();
    (void)ExtensionMethods::DoAfterHide(myself, [self, fb] {
        Logger::Log("PEP: OnHide");
        if (!self) {
            return;
        }
        self->SetSaveInteractable(false);
        if (ui::Button* button = self->saveFBButton.Get()) {
            // Uses the value just saved: an empty fb enables the button, while "abc:off" disables
            // it until OpenDialog enables it again.
            button->SetInteractable(fb.size() < 2);
        }
    });
}
