/*
 * Awaits the account manager's sign-in, then reads the ban flag with a time limit, and lets the
 * start-up go on only with a valid profile and an answered flag that is not set.
 */
#include "account/SplashScreenAccountInitializer.h"

#include "account/UltimateAccountManager.h"
#include "core/Backgammon.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "platform/ui/core/Label.h"

engine::Routine SplashScreen::AccountInitializer::Fetch()
{
    auto& account = UltimateAccountManager::instance();
    // The manager's own progress fills the first half of this step: 0.6 becomes 0.3.
    std::function<void(float)> progress = [this](float p) { ReportProgress(p * 0.5f); };
    auto initialize = account.Initialize(false, progress);
    co_await initialize;
    ReportProgress(0.5f);
    if (!account.IsValidProfile()) {
        Fail(false, false);
        co_return;
    }
    ReportProgress(0.8f);
    if (Screen().UIDText) {
        Screen().UIDText->SetTerm(PLAYER_ID_TERM, { account.Profile()->uid });
    }
    // The ban flag lives under the sign-in user id, not the public one.
    const auto ban = account.UserReference("profile/b").GetValueAsync();
    auto wait = ExtensionMethods::WaitFor(ban, BAN_READ_WAIT_SECONDS);
    co_await wait;
    // Covers both an error and no answer in time; an unread flag stops the start instead of
    // passing as not banned.
    if (!ExtensionMethods::IsSuccess(ban)) {
        ReportProgress(0.9f);
        if (const auto error = ban.Error()) {
            ExtensionMethods::LogAll(*error);
        } else {
            Logger::LogError("SC: ban flag unanswered");
        }
        Fail(false, false);
        co_return;
    }
    // A missing flag means not banned; only the text "1" blocks.
    if (ban.Result().Exists() && ban.Result().GetValue().ToText() == "1") {
        SplashScreen::ShowDialog(Screen().blockedDialog);
        // Forbidding the retry keeps the no-internet dialog from covering this one.
        Fail(true, false);
        co_return;
    }
    Logger::Log("UserId: " + account.UserId());
    // Not awaited: the stamp is for the operators, the start goes on whatever its outcome.
    (void)account.UserReference("profile/v").SetValueAsync(Backgammon::GetVersionName());
    ReportProgress(1.0f);
}
