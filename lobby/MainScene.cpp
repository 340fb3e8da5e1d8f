// The lobby controller's start, settings, header refresh and bus reactions.
#include "lobby/MainScene.h"

#include "account/UltimateAccountManager.h"
#include "core/AppPreferences.h"
#include "core/Constants.h"
#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/LevelUpManager.h"
#include "core/Logger.h"
#include "core/PingChecker.h"
#include "core/Backgammon.h"
#include "lobby/BackgammonScrollScript.h"
#include "lobby/LobbyHooks.h"
#include "lobby/RateCooperateDialog.h"
#include "lobby/RulesDialog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Wait.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/device/DeviceActions.h"
#include "platform/ui/loc/Localization.h"
#include "platform/ui/loc/RightToLeft.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/widgets/Button.h"

namespace {

// Runs the lobby from waking to destruction, with the preferences and the account manager as the
// state it displays. Waking publishes the controller and applies the stored language; starting
// collects the free-coin steps, fills the panel and picks the opening dialogs. Setting changes are
// saved first and then announced on the bus. Bus events take a longer path: handleEvent starts a
// routine, which waits and then lets Act update popups, buttons or the whole panel. Optional
// services are reached through LobbyHooks, and widgets through handles that are tested before use.
constexpr std::size_t ARABIC_SLOT = 3;
constexpr std::size_t PERSIAN_SLOT = 7;

// Like the three helpers below, it skips a handle whose target is unset or already gone, so
// callers need no test of their own.
void ShowPopup(const engine::Handle<ui::Popup>& popup)
{
    if (ui::Popup* shown = popup.Get()) {
        shown->Show();
    }
}

void HidePopup(const engine::Handle<ui::Popup>& popup)
{
    if (ui::Popup* hidden = popup.Get()) {
        hidden->Hide();
    }
}

void SetInteractable(const engine::Handle<ui::Button>& button, bool on)
{
    if (ui::Button* target = button.Get()) {
        target->SetInteractable(on);
    }
}

void SetActive(const engine::Handle<engine::SceneObject>& object, bool on)
{
    if (engine::SceneObject* target = object.Get()) {
        target->SetActive(on);
    }
}

} // namespace

// --- Life cycle -------------------------------------------------------------------

void MainScene::Wake()
{
    instance = GetHandle<MainScene>();
    ApplyStoredLanguage();
    // The slots are positions in languageKeys, so LanguageTexts must be in the same order. The
    // bounds test allows a shorter list of labels.
    for (const std::size_t slot : { ARABIC_SLOT, PERSIAN_SLOT }) {
        if (slot < LanguageTexts.size()) {
            if (ui::Label* label = LanguageTexts[slot].Get()) {
                // Both names are written right to left and go through Fix before the label gets
                // them.
                label->SetText(ui::RightToLeft::Fix(slot == ARABIC_SLOT ? ARABIC_NAME : PERSIAN_NAME));
            }
        }
    }
    ui::DeviceActions::SetScreenNeverSleeps(true);
    if (auto* scroll = GetComponent<BackgammonScrollScript>()) {
        scrollScript = scroll->GetHandle<BackgammonScrollScript>();
    }
    (void)LevelUpManager::instance();
    // The dialog gets a handle back to this controller, not a pointer, so it can tell when the
    // lobby is gone.
    if (RateCooperateDialog* cooperate = rateCooperateDialog.Get()) {
        cooperate->mainScene = GetHandle<MainScene>();
    }
}

void MainScene::OnEnable()
{
    EventHandlerComponent::OnEnable();
    ui::Localization& texts = ui::Localization::Shared();
    // Registering makes GetParameterValue available to the texts, and LocalizeAll then redoes them
    // so that they pick up its values. The test prevents a second registration.
    if (!texts.IsSourceRegistered(*this)) {
        texts.RegisterSource(*this);
        texts.LocalizeAll();
    }
    if (LobbyHooks::startListeningForMatchRequests) {
        LobbyHooks::startListeningForMatchRequests();
    }
}

void MainScene::OnDisable()
{
    EventHandlerComponent::OnDisable();
    // Pairs with the registration in OnEnable, so the shared localization does not keep a source
    // that is disabled or destroyed. Enabling again registers it anew.
    ui::Localization::Shared().UnregisterSource(*this);
}

void MainScene::Start()
{
    SetActive(googleSignIn, true);
    if (LobbyHooks::setMainScene) {
        LobbyHooks::setMainScene(*this);
    }
    // A permanent account has nothing left to link, so the switch question is hidden and the link
    // button disabled.
    if (UltimateAccountManager::IsAccountPermanent()) {
        HidePopup(SwitchAccountConfirmation);
        SetInteractable(googleButton, false);
    }
    // Must be done before RefreshUiData below, which switches these steps on and off. The order of
    // the children matters: the first child stands for one coin, the second for two.
    FreeSteps.clear();
    if (engine::SceneObject* steps = FreeCoinStepsParent.Get()) {
        for (std::size_t i = 0; i < steps->ChildCount(); ++i) {
            FreeSteps.push_back(steps->GetChild(i).GetHandle());
        }
    }
    // The log label is either handed to the logger or removed from the scene, depending on whether
    // logging is enabled.
    if (Logger::LOG_ENABLED) {
        Logger::logText = LogText;
    } else if (ui::Label* log = LogText.Get()) {
        log->Object().Destroy();
    }
    if (PingChecker::isNoNetwork()) {
        ShowPopup(noNetworkPanel);
    }
    // Passing true skips the current-scene test, so the first fill happens whatever scene is
    // reported as current.
    RefreshUiData(true);

    auto& account = UltimateAccountManager::instance();
    const auto profile = account.Profile();
    // At most one rating dialog is chosen. The cooperate dialog takes precedence and needs the
    // account's flag at 1, the profile's at 0 and enough XP, where exactly the required amount
    // counts. Without a profile only the plain dialog is possible.
    if (account.rateForce == 1 && profile && profile->rateForce == 0 && profile->XP >= account.xpRequiredToRate) {
        if (RateCooperateDialog* cooperate = rateCooperateDialog.Get()) {
            cooperate->ShowDialog();
        }
    } else if (account.shouldShowRateDialog) {
        // The delayed call holds a copy of the popup's handle instead of this controller, so it
        // does nothing if the popup has gone within the 1.5 seconds.
        const engine::Handle<ui::Popup> rate = rateDialog;
        (void)ExtensionMethods::DoAfter(RATE_DIALOG_DELAY_SECONDS, [rate] { ShowPopup(rate); });
    }
    // Independent of the rating choice above, so the rules can be requested in the same start.
    if (account.shouldShowRulesDialog) {
        if (RulesDialog* rules = rulesDialog.Get()) {
            rules->ShowDialog();
        }
    }
    if (AppPreferences::GetInt(CACHE_DELETED_KEY, 0) == 0) {
        AppPreferences::SetInt(CACHE_DELETED_KEY, 1);
        AppPreferences::Save();
    }
}

void MainScene::Update()
{
    if (LobbyHooks::freeCoinUpdate) {
        LobbyHooks::freeCoinUpdate();
    }
    // The exit question opens only when no other popup is visible, so it is never stacked on an
    // open dialog by this key.
    if (ui::Input::GetKeyDown("Escape") && !ui::UiSystem::Instance().GetPopups().IsAnyPopupVisible()) {
        ShowPopup(exitDialog);
    }
}

void MainScene::OnDestroy()
{
    // Another lobby may have woken and published itself already; clearing the handle without this
    // test would make that one unreachable.
    if (instance.Get() == this) {
        instance = {};
    }
    Logger::logText = {};
}

// --- Settings -----------------------------------------------------------------------

void MainScene::Toggle(std::string_view key, int defaultValue)
{
    // A stored 1 becomes 0 and any other value becomes 1. The default decides the first tap: music
    // (default 0) turns on, sound (default 1) turns off. It must equal the fallback in
    // RefreshUiData, or the picture and the first tap would disagree.
    AppPreferences::SetInt(key, AppPreferences::GetInt(key, defaultValue) == 1 ? 0 : 1);
    AppPreferences::Save();
    // Raised after saving, so listeners that read the preference find the new value. The method is
    // static and has no sender to pass.
    Events::ariseHandlers<Events::SETTINGS_CHANGED>(nullptr, std::string(key));
}

void MainScene::ToggleSettingsMusic()
{
    Toggle(MUSIC_KEY, 0);
}

void MainScene::ToggleSettingsSoundEffect()
{
    Toggle(SOUND_KEY, 1);
}

void MainScene::ChangeLanguage(const std::string& language)
{
    ui::Localization& texts = ui::Localization::Shared();
    // An unknown language leaves both the preference and the current language unchanged.
    if (!texts.HasLanguage(language)) {
        return;
    }
    AppPreferences::SetString(LANGUAGE_KEY, language);
    AppPreferences::Save();
    texts.SetCurrentLanguage(language);
    Events::ariseHandlers<Events::SETTINGS_CHANGED>(this, std::string(LANGUAGE_KEY));
    // Refreshes at once, without waiting for the delayed handling of the event. The preference
    // must be stored by now, because the highlighted label is chosen from it.
    RefreshUiData(false);
}

// --- Account ------------------------------------------------------------------------

void MainScene::SignInToGoogle()
{
    // Linking may finish after the lobby has been left, so both callbacks hold a handle and test
    // it before touching a popup.
    const engine::Handle<MainScene> self = GetHandle<MainScene>();
    UltimateAccountManager::instance().LinkWithGoogle(
        [self] {
            if (self) {
                ShowPopup(self->loginSuccessAndroid);
            }
        },
        [self](const backend::HostedServiceError&) {
            if (self) {
                ShowPopup(self->loginFailed);
            }
        });
}

void MainScene::ConfirmAccountSwitch(bool confirm)
{
    UltimateAccountManager::instance().ConfirmAccountSwitch(confirm);
}

void MainScene::ActivateBoardByGem()
{
    // A refused activation leads the player to the store.
    if (!UltimateAccountManager::instance().ActivateBoardByGem()) {
        ShowPopup(storeDialog);
    }
}

// --- Free coins, ads, scenes -------------------------------------------------------------

void MainScene::CollectFreeCoinClicked()
{
    // The hook may be unset, in which case the tap has no effect; FreeCoinClicked follows the same
    // rule.
    if (LobbyHooks::collectFreeCoinClicked) {
        LobbyHooks::collectFreeCoinClicked();
    }
}

void MainScene::FreeCoinClicked()
{
    if (LobbyHooks::showRewardedAds) {
        LobbyHooks::showRewardedAds();
    }
}

void MainScene::FindGameCanceled()
{
    Events::ariseHandlers<Events::CANCEL_FIND_GAME_CLICKED>(this);
}

void MainScene::LoadNextScene()
{
    engine::SceneLoader::Get().Load(Constants::GAMEPLAY_SCENE);
}

void MainScene::ExitGame()
{
    engine::Engine::Instance().RequestQuit();
}

void MainScene::IdoFinished()
{
    Logger::Log("IDO:OnComplete");
}

void MainScene::appendText(const std::string& text)
{
    Logger::Log(text);
}

std::optional<std::string> MainScene::GetParameterValue(std::string_view param)
{
    if (param == "VERSION_NAME") {
        return Backgammon::GetVersionName();
    }
    // Returning no value, unlike returning an empty string, tells the caller that this source does
    // not know the parameter.
    return std::nullopt;
}

void MainScene::ApplyStoredLanguage()
{
    const std::string stored = AppPreferences::GetString(LANGUAGE_KEY, Constants::DEFAULT_LANGUAGE);
    // With nothing stored, the default language is tried. A name the localization refuses is only
    // logged, and the preference keeps it.
    if (!ui::Localization::Shared().SetCurrentLanguage(stored)) {
        Logger::LogWarning("MainScene: the stored language is not known: " + stored);
    }
}

bool MainScene::AdsOffered()
{
    // The other ad hooks are called only once the service is known to exist, so this test has to
    // stay first.
    if (!LobbyHooks::AdServiceExists()) {
        return false;
    }
    // A profile is required, and its XP must reach the stored threshold. With no threshold stored
    // it is 0: a stored 500 refuses 499 and accepts 500.
    const auto profile = UltimateAccountManager::instance().Profile();
    return LobbyHooks::isVideoAdReady() && !LobbyHooks::isAdLimited() && profile
        && profile->XP >= AppPreferences::GetLong(ADS_XP_KEY, 0);
}

// --- Header -------------------------------------------------------------------------

void MainScene::RefreshUiData(bool firstLoad)
{
    // Refreshes can come from delayed events, when another scene may be current; then nothing is
    // touched unless this is the first load.
    if (!Constants::isMainScene() && !firstLoad) {
        return;
    }
    Logger::Log("refreshUiButton: ");
    const auto showSetting = [this](const engine::Handle<ui::Image>& image, std::string_view key, int fallback) {
        if (ui::Image* target = image.Get()) {
            target->SetSprite(Constants::IsSettingEnabled(key, fallback) ? SettingsOnImage : SettingsOffImage);
        }
    };
    showSetting(MusicToggleImage, MUSIC_KEY, 0);
    showSetting(SoundEffectToggleImage, SOUND_KEY, 1);
    const std::string language = AppPreferences::GetString(LANGUAGE_KEY, Constants::DEFAULT_LANGUAGE);
    // Labels and keys are paired by position, and the loop stops at the shorter list. The match is
    // exact, so a stored name outside the keys highlights no label.
    for (std::size_t i = 0; i < LanguageTexts.size() && i < languageKeys.size(); ++i) {
        if (ui::Label* label = LanguageTexts[i].Get()) {
            label->SetColor(languageKeys[i] == language ? LanguageTextColorSelected : LanguageTextColorNormal);
        }
    }
    if (ui::Label* selected = selectedLanguageText.Get()) {
        selected->SetText(language);
    }
    SetInteractable(googleButton, !UltimateAccountManager::IsAccountPermanent());
    // Everything below depends on the profile. Without one, the free-coin steps and the ad widgets
    // keep their present state.
    if (!UltimateAccountManager::instance().Profile()) {
        return;
    }
    RefreshFreeSteps();
    // Evaluated once for both lists, so the two groups are always opposite. What decides is
    // whether ads are offered, not a level.
    const bool offered = AdsOffered();
    for (const auto& object : hidesBeforeLevel3) {
        SetActive(object, !offered);
    }
    for (const auto& object : showsAfterLevel3) {
        SetActive(object, offered);
    }
}

void MainScene::RefreshFreeSteps()
{
    const auto profile = UltimateAccountManager::instance().Profile();
    for (std::size_t i = 0; i < FreeSteps.size(); ++i) {
        // Step i needs i + 1 coins: with 2 coins, steps 0 and 1 are shown and step 2, which needs
        // 3, is hidden. Without a profile all steps are hidden.
        SetActive(FreeSteps[i], profile && profile->CurrentFreeCoin >= static_cast<int>(i + 1));
    }
}

// --- Bus ----------------------------------------------------------------------------

void MainScene::handleEvent(EventSender, int eventId, const std::any& data)
{
    // Each event gets its own routine, so a later event neither replaces nor cancels one that is
    // still waiting.
    StartRoutine(ActAfterDelay(eventId, data));
}

// The data is taken by value because the routine resumes after handleEvent has returned, when the
// sender's reference may no longer be valid.
engine::Routine MainScene::ActAfterDelay(int eventId, std::any data)
{
    co_await engine::WaitSeconds(EVENT_DELAY_SECONDS);
    Act(eventId, data);
}

void MainScene::Act(int eventId, const std::any& data)
{
    switch (eventId) {
    case Events::SHOULD_CONFIRM_ACCOUNT_SWITCH:
        ShowPopup(SwitchAccountConfirmation);
        break;
    case Events::ACCOUNT_LINKED:
        HidePopup(SwitchAccountConfirmation);
        SetInteractable(googleButton, false);
        break;
    case Events::ACCOUNT_UNLINKED:
        SetActive(googleSignIn, true);
        SetInteractable(googleButton, true);
        HidePopup(SwitchAccountConfirmation);
        break;
    // These four change what the header or settings show, so they share one full refresh. Passing
    // false keeps the current-scene test active, which matters after the delay.
    case Events::PROFILE_UPDATED:
    case Events::SETTINGS_CHANGED:
    case Events::OWNED_DICES_UPDATED:
    case Events::LEVEL_UP:
        RefreshUiData(false);
        break;
    case Events::BACKGAMMOM_ITEM_SELECTED:
        if (ui::Label* gems = unlockGemText.Get()) {
            // The board is read when the event is handled, not from the event's data, so two quick
            // selections both end up showing the later board's price.
            if (const auto board = UltimateAccountManager::instance().selectedBoard) {
                gems->SetText(std::to_string(board->MinimumGem));
            }
        }
        break;
    case Events::NETWORK_AVAILABILITY_CHANGED:
        // The event carries whether the network is available. Losing it shows the panel; regaining
        // it hides the panel only if it is on show.
        if (!Events::DataOf<Events::NETWORK_AVAILABILITY_CHANGED>(data)) {
            ShowPopup(noNetworkPanel);
        } else if (ExtensionMethods::IsOnShow(noNetworkPanel)) {
            HidePopup(noNetworkPanel);
        }
        break;
    case Events::FREE_COIN_COLLECTED:
        // Without a profile the steps stay as they are; calling RefreshFreeSteps then would hide
        // them all.
        if (UltimateAccountManager::instance().Profile()) {
            RefreshFreeSteps();
        }
        break;
    default:
        break;
    }
}
