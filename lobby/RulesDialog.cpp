// The rules dialog's countdown and acceptance.
#include "lobby/RulesDialog.h"

#include "account/UltimateAccountManager.h"
#include "core/AppPreferences.h"
#include "lobby/DialogCountdown.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/widgets/Button.h"

// Shows the rules with the accept button locked until a countdown ends, then records the
// acceptance. AcceptRules closes the popup, clears the account's request to show the rules and
// stores the answer in the preferences.
void RulesDialog::ShowDialog()
{
    if (ui::Button* accept = acceptButton.Get()) {
        accept->SetInteractable(false);
    }
    if (ui::Popup* popup = rulesDialog.Get()) {
        popup->Show();
    }
    // An older countdown still running would unlock the button too early.
    DialogCountdown::Stop(countdown);
    const engine::Handle<ui::Button> accept = acceptButton;
    countdown = DialogCountdown::Run(countDownTextView, TIMEOUT, [accept] {
        if (ui::Button* button = accept.Get()) {
            button->SetInteractable(true);
        }
    });
}

void RulesDialog::AcceptRules()
{
    if (ui::Popup* popup = rulesDialog.Get()) {
        popup->Hide();
    }
    UltimateAccountManager::instance().shouldShowRulesDialog = false;
    AppPreferences::SetInt(ACCEPTED_KEY, 1);
    AppPreferences::Save();
}

void RulesDialog::OnDestroy()
{
    DialogCountdown::Stop(countdown);
}
