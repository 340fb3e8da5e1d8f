// The account-switch question of the settings panel.
#include "lobby/Settings.h"

#include "account/UltimateAccountManager.h"
#include "core/Events.h"
#include "platform/engine/SceneObject.h"

// Passes the player's yes or no on an account switch to the account manager, and reveals the
// question's objects when the matching event arrives.
void Settings::ConfirmLogin()
{
    UltimateAccountManager::instance().ConfirmAccountSwitch(true);
}

void Settings::DenyLogin()
{
    UltimateAccountManager::instance().ConfirmAccountSwitch(false);
}

void Settings::handleEvent(EventSender, int eventId, const std::any&)
{
    if (eventId != Events::SHOULD_CONFIRM_ACCOUNT_SWITCH) {
        return;
    }
    // Entries whose object no longer exists are skipped.
    for (const auto& object : ConfirmLoginUis) {
        if (engine::SceneObject* ui = object.Get()) {
            ui->SetActive(true);
        }
    }
}
