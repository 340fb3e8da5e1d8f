// Asks the player for the identity account to link (its name and password)
// when the account links from the settings panel. While the lobby is open it
// answers the account's prompt; a prompt left open when the lobby goes counts
// as cancelled.
#pragma once

#include "account/AndroidLoginHelper.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace ui {
class InputField;
class Popup;
} // namespace ui

class AccountPromptDialog : public engine::Component {
public:
    engine::Handle<ui::Popup> popup;
    engine::Handle<ui::InputField> nameField;
    engine::Handle<ui::InputField> passwordField;

    void Ask(Kestrune::AndroidLoginHelper::ChoiceDone done);
    void Confirm();
    void Cancel();

protected:
    void Wake() override;
    void OnDestroy() override;

private:
    void Answer(std::optional<Kestrune::AndroidLoginHelper::AccountChoice> choice);
    Kestrune::AndroidLoginHelper::ChoiceDone pending;
};
