// The lobby's controller ("MainScene", build index 1): it owns the lobby's
// popups, decides at start which dialogs to show, keeps the settings panel
// and the header in step with the account, acts on the bus a tenth of a
// second after each event, and answers the back button. Reachable while the
// lobby is loaded through MainScene::instance. Its references are set by the
// scene builder before the object wakes.
#pragma once

#include <any>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"
#include "platform/render/Color.h"
#include "platform/render/Sprite.h"
#include "platform/ui/loc/ParameterSource.h"

namespace engine {
class SceneObject;
}
namespace ui {
class Button;
class Image;
class Label;
class Popup;
} // namespace ui
class BackgammonScrollScript;
class RateCooperateDialog;
class RulesDialog;

class MainScene : public EventHandlerComponent, public ui::ParameterSource {
public:
    static constexpr std::array<std::string_view, 10> languageKeys = { "English", "Romanian", "Spanish",
        "Arabic", "Italian", "French", "German", "Persian", "Hebrew", "Turkish" };
    static constexpr std::string_view MUSIC_KEY = "sets-music";
    static constexpr std::string_view SOUND_KEY = "sets-sound";
    static constexpr std::string_view LANGUAGE_KEY = "sets-language";
    static constexpr std::string_view ADS_XP_KEY = "ads_xp";
    static constexpr std::string_view CACHE_DELETED_KEY = "cache-deleted";
    // The native names shown for two of the languages.
    static constexpr std::string_view ARABIC_NAME = "العربية";
    static constexpr std::string_view PERSIAN_NAME = "پارسﯽ";
    static constexpr double EVENT_DELAY_SECONDS = 0.1;
    static constexpr double RATE_DIALOG_DELAY_SECONDS = 1.5;

    // The live lobby controller; empty outside the lobby.
    static inline engine::Handle<MainScene> instance;

    // --- Set by the scene builder -------------------------------------------------
    engine::Handle<ui::Popup> storeDialog;
    engine::Handle<ui::Popup> restrictusersDialog;
    engine::Handle<ui::Popup> exitDialog;
    engine::Handle<ui::Popup> rateDialog;
    engine::Handle<ui::Popup> SwitchAccountConfirmation;
    engine::Handle<ui::Popup> noNetworkPanel;
    engine::Handle<ui::Popup> backgammonInfoPanel;
    engine::Handle<ui::Popup> loginSuccessAndroid;
    engine::Handle<ui::Popup> loginFailed;
    engine::Handle<RulesDialog> rulesDialog;
    engine::Handle<RateCooperateDialog> rateCooperateDialog;
    // Free-coin widgets (driven by the free-coin manager when there is one).
    engine::Handle<engine::SceneObject> collectFreeCoinPanel;
    engine::Handle<engine::SceneObject> collectFreeCoinTimerPanel;
    engine::Handle<ui::Label> collectFreeCoinText;
    engine::Handle<engine::SceneObject> FreeCoinStepsParent;
    // The identity link of the settings panel.
    engine::Handle<engine::SceneObject> googleSignIn;
    engine::Handle<ui::Button> googleButton;
    engine::Handle<ui::Image> MusicToggleImage;
    engine::Handle<ui::Image> SoundEffectToggleImage;
    render::Sprite SettingsOnImage;
    render::Sprite SettingsOffImage;
    std::vector<engine::Handle<ui::Label>> LanguageTexts;
    engine::Handle<ui::Label> selectedLanguageText;
    render::Color LanguageTextColorNormal = render::Color::Rgb(200, 204, 214);
    render::Color LanguageTextColorSelected = render::Color::Rgb(255, 200, 61);
    std::vector<engine::Handle<engine::SceneObject>> hidesBeforeLevel3;
    std::vector<engine::Handle<engine::SceneObject>> showsAfterLevel3;
    engine::Handle<ui::Label> unlockGemText;
    engine::Handle<ui::Label> LogText;
    std::array<engine::Handle<ui::Image>, 5> lobbyImages;
    double backgroundTransitionAmount = 0.5;
    std::string lightTurningOnAudio;

    // --- Set by the component ------------------------------------------------------
    std::vector<engine::Handle<engine::SceneObject>> FreeSteps;
    engine::Handle<BackgammonScrollScript> scrollScript;

    // --- Operations bound to buttons -----------------------------------------------
    void ToggleSettingsMusic();
    void ToggleSettingsSoundEffect();
    void ChangeLanguage(const std::string& language);
    void SignInToGoogle();
    void ConfirmAccountSwitch(bool confirm);
    void ActivateBoardByGem();
    void CollectFreeCoinClicked();
    void FreeCoinClicked();
    void FindGameCanceled();
    void LoadNextScene();
    void ExitGame();
    void IdoFinished();
    void appendText(const std::string& text);

    std::optional<std::string> GetParameterValue(std::string_view param) override;
    void RefreshUiData(bool firstLoad);
    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

    // Whether rewarded ads are offered now (an absent ad service offers none).
    static bool AdsOffered();
    // Makes the language stored in "sets-language" the current one (the program's start).
    static void ApplyStoredLanguage();

protected:
    void Wake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine ActAfterDelay(int eventId, std::any data);
    void Act(int eventId, const std::any& data);
    void RefreshFreeSteps();
    static void Toggle(std::string_view key, int defaultValue);
};
