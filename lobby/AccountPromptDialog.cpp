// The identity account prompt of the settings panel.
#include "lobby/AccountPromptDialog.h"

#include "lobby/TextTrim.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/widgets/InputField.h"

// Serves the login helper's account prompt and returns the player's choice through a stored
// callback. Ask stores the callback and shows the popup; confirming, cancelling, a newer request
// and destruction all end in Answer, which hides the popup and calls back once. An empty choice
// means cancelled.
void AccountPromptDialog::Wake()
{
    const engine::Handle<AccountPromptDialog> self = GetHandle<AccountPromptDialog>();
    Kestrune::AndroidLoginHelper::accountPrompt = [self](Kestrune::AndroidLoginHelper::ChoiceDone done) {
        if (AccountPromptDialog* dialog = self.Get()) {
            dialog->Ask(std::move(done));
        } else if (done) {
            done(std::nullopt);
        }
    };
}

void AccountPromptDialog::OnDestroy()
{
    // Withdrawn before answering, so a callback that prompts again cannot reach this dialog.
    Kestrune::AndroidLoginHelper::accountPrompt = nullptr;
    Answer(std::nullopt);
}

void AccountPromptDialog::Ask(Kestrune::AndroidLoginHelper::ChoiceDone done)
{
    // A request still waiting is cancelled before its callback is overwritten.
    Answer(std::nullopt);
    pending = std::move(done);
    for (const auto& field : { nameField, passwordField }) {
        if (ui::InputField* input = field.Get()) {
            input->SetText("", ui::Notify::No);
        }
    }
    if (ui::Popup* shown = popup.Get()) {
        shown->Show();
    }
}

void AccountPromptDialog::Confirm()
{
    const std::string name = nameField ? TextTrim::Trim(nameField->Text()) : std::string();
    const std::string password = passwordField ? passwordField->Text() : std::string();
    // The popup stays open and the request pending, so the player can complete the fields.
    if (name.empty() || password.empty()) {
        return;
    }
    Answer(Kestrune::AndroidLoginHelper::AccountChoice{ name, password });
}

void AccountPromptDialog::Cancel()
{
    Answer(std::nullopt);
}

void AccountPromptDialog::Answer(std::optional<Kestrune::AndroidLoginHelper::AccountChoice> choice)
{
    if (ui::Popup* shown = popup.Get(); shown != nullptr && shown->IsOnShow()) {
        shown->Hide();
    }
    if (auto done = std::move(pending)) {
        // Cleared before the call, because done may lead to a new Ask whose callback a later
        // clearing would erase.
        pending = nullptr;
        done(std::move(choice));
    }
}
