// The forced-rating question's countdown and its two answers.
#include "lobby/RateCooperateDialog.h"

#include "account/UltimateAccountManager.h"
#include "lobby/DialogCountdown.h"
#include "lobby/MainScene.h"
#include "lobby/RateDialog.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/widgets/Button.h"

// Holds back two answer buttons until a countdown has run out. ShowDialog locks them, opens the
// popup and starts the countdown, whose end unlocks them. Declining turns the forced question off
// in the account; agreeing passes on to the lobby's rating dialog in forced mode.
void RateCooperateDialog::SetButtons(bool on)
{
    for (const auto& button : { iDontCareButton, iLoveBackgammonButton }) {
        if (ui::Button* target = button.Get()) {
            target->SetInteractable(on);
        }
    }
}

void RateCooperateDialog::ShowDialog()
{
    SetButtons(false);
    if (ui::Popup* popup = cooperationDialog.Get()) {
        popup->Show();
    }
    // A countdown left from an earlier showing would end sooner and unlock the buttons before the
    // new one is over.
    DialogCountdown::Stop(countdown);
    const engine::Handle<RateCooperateDialog> self = GetHandle<RateCooperateDialog>();
    // The callback holds a handle, so it does nothing if the dialog is gone by then.
    countdown = DialogCountdown::Run(countDownTextView, TIMEOUT, [self] {
        if (self) {
            self->SetButtons(true);
        }
    });
}

void RateCooperateDialog::IDoNotCare()
{
    if (ui::Popup* popup = cooperationDialog.Get()) {
        popup->Hide();
    }
    UltimateAccountManager::instance().DisableRateForce();
}

void RateCooperateDialog::ILoveBackgammon()
{
    if (ui::Popup* popup = cooperationDialog.Get()) {
        popup->Hide();
    }
    MainScene* lobby = mainScene.Get();
    ui::Popup* rating = lobby != nullptr ? lobby->rateDialog.Get() : nullptr;
    if (rating == nullptr) {
        return;
    }
    if (RateDialog* dialog = rating->GetComponent<RateDialog>()) {
        // Set before the popup shows; RateDialog passes this flag to the account with the rating.
        dialog->isForced = true;
        if (ui::Button* notNow = dialog->notNowButton.Get()) {
            notNow->SetInteractable(false);
        }
    }
    rating->Show();
}

void RateCooperateDialog::OnDestroy()
{
    DialogCountdown::Stop(countdown);
}
