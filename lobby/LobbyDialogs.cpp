// Building the lobby's settings panel, its rating, rules and support dialogs,
// the board popups and the lobby's messages.
#include "lobby/LobbyDialogs.h"

#include "lobby/AccountPromptDialog.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/MainScene.h"
#include "lobby/RateCooperateDialog.h"
#include "lobby/RateDialog.h"
#include "lobby/RulesDialog.h"
#include "lobby/Settings.h"
#include "lobby/SupportDialog.h"
#include "lobby/TableInfo.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/core/NonDrawingGraphic.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/loc/RightToLeft.h"
#include "platform/ui/popup/Popup.h"

namespace {

using Rect = render::Rect;
using ui::UiFactory;

// Each language's own name; Arabic and Persian get theirs from the controller.
constexpr const char* LANGUAGE_NAMES[] = { "English", "Română", "Español", "", "Italiano", "Français", "Deutsch",
    "", "עברית", "Türkçe" };
// BuildSettings puts its rows 120 apart, which leaves a gap of 10 between them.
constexpr float ROW_HEIGHT = 110.0f;

ui::Label& LeftCaption(engine::SceneObject& parent, const std::string& name, Rect rect, const std::string& term, int size)
{
    // The name only identifies the object, while the term selects the text shown.
    ui::Label& label = LobbyWidgets::Caption(parent, name, rect, term, size);
    label.SetAlignment(ui::HorizontalAlign::Left, ui::VerticalAlign::Middle);
    return label;
}

// A setting's row: its name and an on/off picture that toggles it.
engine::Handle<ui::Image> SettingRow(
    MainScene& lobby, engine::SceneObject& panel, float y, const std::string& term, void (MainScene::*toggle)())
{
    // The term serves as text, as object name and as the stem of the toggle's name, so two rows in
    // one panel need different terms.
    LeftCaption(panel, term, { 60, y, 480, ROW_HEIGHT }, term, 48);
    ui::Button& button = UiFactory::CreateButton(panel, term + "Toggle", { 640, y + 20, 128, 68 }, "", "Images/ui/toggle_off");
    LobbyWidgets::Bind<MainScene>(button, lobby.GetHandle<MainScene>(), toggle);
    // The picture is read without a check, so this depends on CreateButton putting an Image on the
    // button's own object. The handle goes back to the lobby, which also holds the on and off
    // sprites.
    return button.GetComponent<ui::Image>()->GetHandle<ui::Image>();
}

void LanguageList(MainScene& lobby, engine::SceneObject& panel, float top)
{
    // The index is shared with LANGUAGE_NAMES, so both lists need the same order, and there must
    // be a name for every key.
    for (std::size_t i = 0; i < MainScene::languageKeys.size(); ++i) {
        const float x = i % 2 == 0 ? 60.0f : 440.0f;
        // Two buttons share a row: with top at 490, entry 5 goes to the right column at 490 + 2 *
        // 90 = 670.
        const float y = top + static_cast<float>(i / 2) * 90.0f;
        const std::string key(MainScene::languageKeys[i]);
        ui::Button& button = UiFactory::CreateButton(panel, "Language" + key, { x, y, 360, 80 }, "", "Images/lobby/badge");
        // Only names containing right-to-left letters go through Fix; the others are used as
        // written.
        const std::string name = ui::RightToLeft::HasRightToLeft(LANGUAGE_NAMES[i]) ? ui::RightToLeft::Fix(LANGUAGE_NAMES[i]) : LANGUAGE_NAMES[i];
        ui::Label& label = UiFactory::CreateLabel(button.Object(), "Text", { 0, 0, 360, 80 }, name, 40);
        label.SetMode(ui::TextMode::Plain);
        // Labels are added in the order of languageKeys, so a label's place in the list gives its
        // language.
        lobby.LanguageTexts.push_back(label.GetHandle<ui::Label>());
        // The key is captured by value, because the loop's own string is gone by the time the
        // button is tapped.
        LobbyWidgets::Bind<MainScene>(button, lobby.GetHandle<MainScene>(), std::function<void(MainScene&)>([key](MainScene& target) { target.ChangeLanguage(key); }));
    }
}

void AccountPrompt(const LobbyScene::Parts& parts)
{
    ui::Popup& popup = LobbyWidgets::Dialog(parts.popups, "AccountPrompt", { 90, 560, 900, 700 }, "LinkAccount");
    AccountPromptDialog& dialog = popup.Object().AddComponent<AccountPromptDialog>();
    dialog.popup = popup.GetHandle<ui::Popup>();
    dialog.nameField = UiFactory::CreateInputField(popup.Object(), "AccountName", { 60, 160, 780, 110 }, "", 64).GetHandle<ui::InputField>();
    dialog.passwordField = UiFactory::CreateInputField(popup.Object(), "Password", { 60, 300, 780, 110 }, "", 64).GetHandle<ui::InputField>();
    // Each field is paired with the term for its hint. The handles were filled just above, so they
    // are used without a check, whereas a field without a "Placeholder" child is left without a
    // hint.
    for (const auto& [field, term] : { std::pair{ dialog.nameField, "AccountName" }, std::pair{ dialog.passwordField, "Password" } }) {
        if (auto* hint = field->Object().FindChild("Placeholder")) {
            hint->GetComponent<ui::Label>()->SetTerm(term);
        }
    }
    const auto self = dialog.GetHandle<AccountPromptDialog>();
    // The buttons cover 470 to 810 and 90 to 430, which leaves the same margin of 90 on both sides
    // of the 900-wide popup.
    LobbyWidgets::Bind<AccountPromptDialog>(LobbyWidgets::Button(popup.Object(), "OkButton", { 470, 500, 340, 120 }, "Ok"), self, &AccountPromptDialog::Confirm);
    LobbyWidgets::Bind<AccountPromptDialog>(LobbyWidgets::Button(popup.Object(), "CancelButton", { 90, 500, 340, 120 }, "Cancel", LobbyWidgets::BUTTON_GREY), self, &AccountPromptDialog::Cancel);
}

// Two answers to a question: each hides the popup and then acts.
void Answers(ui::Popup& popup, float y, const std::string& noTerm, std::function<void()> no, const std::string& yesTerm, std::function<void()> yes)
{
    // The buttons are placed around the popup's middle, so its size must be set before this call.
    // A width of 900 puts them at 90 and 490, each 320 wide, with margins of 90.
    const float width = ui::RectTransform::Of(popup.Object()).Size().x;
    const engine::Handle<ui::Popup> self = popup.GetHandle<ui::Popup>();
    // Wraps an action into a tap handler. The popup is held by handle because the handler lives on
    // in the button, and it is hidden first so that an action opening another popup does so after
    // this one was told to close.
    const auto answer = [self](std::function<void()> action) {
        return [self, action] {
            if (self) {
                self->Hide();
            }
            // An empty action is allowed and makes the button only close the popup, as the Cancel
            // answer of the unlock question does.
            if (action) {
                action();
            }
        };
    };
    LobbyWidgets::Button(popup.Object(), "NoButton", { width / 2 - 360, y, 320, 120 }, noTerm, LobbyWidgets::BUTTON_GREY).onClick.AddListener(answer(std::move(no)));
    LobbyWidgets::Button(popup.Object(), "YesButton", { width / 2 + 40, y, 320, 120 }, yesTerm).onClick.AddListener(answer(std::move(yes)));
}

// A question popup with a wrapped text.
ui::Popup& Question(engine::SceneObject& canvas, const std::string& name, Rect rect, const std::string& titleTerm, const std::string& textTerm)
{
    ui::Popup& popup = LobbyWidgets::Dialog(canvas, name, rect, titleTerm);
    // The text starts at 140 and ends 180 above the popup's bottom, which leaves room for the
    // buttons. In a popup 600 high it ends at 420, and Answers is given 440.
    ui::Label& text = LobbyWidgets::Caption(popup.Object(), "Text", { 50, 140, rect.w - 100, rect.h - 320 }, textTerm, 42);
    // Without wrapping, a translated question longer than the box would stay on one line.
    text.Settings().wrap = true;
    return popup;
}

} // namespace

engine::Handle<ui::Popup> LobbyDialogs::BuildSettings(const LobbyScene::Parts& parts)
{
    MainScene& lobby = parts.lobby;
    ui::Popup& popup = LobbyWidgets::Dialog(parts.popups, "SettingsPanel", { 90, 240, 900, 1440 }, "Settings");
    LobbyWidgets::CloseButton(popup, 900);
    engine::SceneObject& panel = popup.Object();
    // Both sprites are stored on the lobby so that it can swap a toggle's picture without loading
    // it again. The rows themselves are created showing the off picture.
    lobby.SettingsOnImage = UiFactory::Sprite("Images/ui/toggle_on");
    lobby.SettingsOffImage = UiFactory::Sprite("Images/ui/toggle_off");
    lobby.MusicToggleImage = SettingRow(lobby, panel, 140, "Music", &MainScene::ToggleSettingsMusic);
    lobby.SoundEffectToggleImage = SettingRow(lobby, panel, 260, "Sound", &MainScene::ToggleSettingsSoundEffect);
    LeftCaption(panel, "Language", { 60, 390, 400, 90 }, "Language", 48);
    // Created empty: the name of the current language is not known here, so the label is handed to
    // the lobby to be filled.
    ui::Label& selected = UiFactory::CreateLabel(panel, "SelectedLanguage", { 460, 390, 380, 90 }, "", 40, ui::HorizontalAlign::Right);
    selected.SetColor(lobby.LanguageTextColorSelected);
    lobby.selectedLanguageText = selected.GetHandle<ui::Label>();
    // Ten names in two columns make five rows. The last starts at 490 + 4 * 90 = 850 and ends at
    // 930, above the link area at 970.
    LanguageList(lobby, panel, 490);

    // The link area is an object of its own around the button. The lobby gets both, so it can act
    // on the whole area or on the button alone.
    engine::SceneObject& link = UiFactory::CreateObject(panel, "AccountLink", { 60, 970, 780, 130 });
    ui::Button& linkButton = LobbyWidgets::Button(link, "LinkButton", { 0, 0, 780, 130 }, "LinkAccount", LobbyWidgets::BUTTON_BLUE);
    LobbyWidgets::Bind<MainScene>(linkButton, lobby.GetHandle<MainScene>(), &MainScene::SignInToGoogle);
    lobby.googleSignIn = link.GetHandle();
    lobby.googleButton = linkButton.GetHandle<ui::Button>();
    ui::Label& version = LobbyWidgets::Caption(panel, "Version", { 60, 1320, 780, 60 }, "VersionText", 32);
    version.SetColor(render::Color::Rgb(150, 156, 170));

    // The question after a link to an identity that already has an account.
    ui::Popup& question = Question(parts.popups, "SwitchAccountConfirmation", { 90, 660, 900, 600 }, "LinkAccount", "SwitchAccountQuestion");
    // Settings sits on the settings popup's object and not on the question's, so the question
    // reaches it through the handle captured below.
    Settings& settings = popup.Object().AddComponent<Settings>();
    settings.ConfirmLoginUis.push_back(question.Object().GetHandle());
    const engine::Handle<Settings> account = settings.GetHandle<Settings>();
    // Answers hides the question before either callback runs. Each callback checks the handle,
    // because the settings popup may be gone by then.
    Answers(question, 440, "No", [account] { if (account) account->DenyLogin(); }, "Yes", [account] { if (account) account->ConfirmLogin(); });
    lobby.SwitchAccountConfirmation = question.GetHandle<ui::Popup>();
    AccountPrompt(parts);
    return popup.GetHandle<ui::Popup>();
}

engine::Handle<ui::Popup> LobbyDialogs::BuildSupport(const LobbyScene::Parts& parts)
{
    ui::Popup& popup = LobbyWidgets::Dialog(parts.popups, "SupportDialog", { 60, 300, 960, 1300 }, "Support");
    LobbyWidgets::CloseButton(popup, 960);
    engine::SceneObject& panel = popup.Object();
    // The dialog's component shares the popup's object. Its fields are filled one by one below as
    // the widgets they point to are created.
    SupportDialog& dialog = panel.AddComponent<SupportDialog>();
    dialog.popup = popup.GetHandle<ui::Popup>();
    ui::Label& id = UiFactory::CreateLabel(panel, "IDText", { 60, 140, 660, 90 }, "", 36, ui::HorizontalAlign::Left);
    id.SetMode(ui::TextMode::Plain);
    dialog.IDText = id.GetHandle<ui::Label>();
    // The copy button stands right of the id label, which ends at 60 + 660 = 720.
    LobbyWidgets::Bind<SupportDialog>(LobbyWidgets::IconButton(panel, "CopyButton", { 760, 135, 100, 100 }, "copy"), dialog.GetHandle<SupportDialog>(), &SupportDialog::CopyIdToClipboard);
    LeftCaption(panel, "EmailCaption", { 60, 250, 840, 60 }, "Email", 40);
    dialog.EmailText = UiFactory::CreateInputField(panel, "EmailText", { 60, 320, 840, 110 }, "", 120).GetHandle<ui::InputField>();
    LeftCaption(panel, "MessageCaption", { 60, 460, 840, 60 }, "Message", 40);
    dialog.MessageText = UiFactory::CreateInputField(panel, "MessageText", { 60, 530, 840, 330 }, "", 1000).GetHandle<ui::InputField>();
    ui::Button& send = LobbyWidgets::Button(panel, "SubmitButton", { 290, 900, 380, 130 }, "Send");
    LobbyWidgets::Bind<SupportDialog>(send, dialog.GetHandle<SupportDialog>(), &SupportDialog::SendEmail);
    dialog.submitButton = send.GetHandle<ui::Button>();
    // The tuples carry pointers to the dialog's fields, so the loop can store each new panel's
    // handle in the right one.
    for (const auto& [field, term, color] : { std::tuple{ &dialog.successPanel, "SupportSuccess", render::Color::Rgb(90, 210, 120) },
             std::tuple{ &dialog.errorPanel, "SupportError", render::Color::Rgb(240, 110, 90) } }) {
        ui::Label& answer = LobbyWidgets::Caption(panel, term, { 60, 1070, 840, 160 }, term, 40);
        answer.Settings().wrap = true;
        answer.SetColor(color);
        // Both answers take the same rectangle, so they start hidden and only one should be shown
        // at a time.
        answer.Object().SetActive(false);
        *field = answer.Object().GetHandle();
    }
    return popup.GetHandle<ui::Popup>();
}

void LobbyDialogs::BuildRating(const LobbyScene::Parts& parts, const engine::Handle<ui::Popup>& support)
{
    MainScene& lobby = parts.lobby;
    ui::Popup& popup = LobbyWidgets::Dialog(parts.popups, "RateDialog", { 90, 560, 900, 760 }, "RateTitle");
    RateDialog& rate = popup.Object().AddComponent<RateDialog>();
    // The support popup comes in as an argument, so BuildSupport has to run before this method.
    rate.supportDialog = support;
    LobbyWidgets::Caption(popup.Object(), "Text", { 50, 130, 800, 120 }, "RateText", 40).Settings().wrap = true;
    UiFactory::CreateImage(popup.Object(), "Stars", { 150, 280, 600, 120 }, UiFactory::Sprite("Images/lobby/stars_empty")).SetRaycastTarget(false);
    // The full stars lie exactly over the empty ones and are uncovered from the side by the fill
    // amount. Five stars share the width of 600, so each takes 0.2 and a fill of 0.6 shows three.
    ui::Image& filled = UiFactory::CreateImage(popup.Object(), "StarsFilled", { 150, 280, 600, 120 }, UiFactory::Sprite("Images/lobby/stars_full"));
    filled.SetType(ui::ImageType::Filled);
    filled.SetFillMethod(render::FillMethod::Horizontal);
    filled.SetFillAmount(0.0f);
    // Neither picture takes taps, so they cannot catch those meant for the star areas created
    // below.
    filled.SetRaycastTarget(false);
    rate.rateFilled = filled.GetHandle<ui::Image>();
    const engine::Handle<RateDialog> self = rate.GetHandle<RateDialog>();
    for (int star = 1; star <= 5; ++star) {
        // One area per star, 120 wide and edge to edge: star 3 starts at 150 + 2 * 120 = 390,
        // which is where the third star is drawn.
        engine::SceneObject& hit = UiFactory::CreateObject(popup.Object(), "Star" + std::to_string(star), { 150.0f + static_cast<float>(star - 1) * 120.0f, 280, 120, 120 });
        hit.AddComponent<ui::NonDrawingGraphic>();
        // The star's number is captured by value, so each area keeps its own rating from 1 to 5
        // after the loop variable has moved on.
        LobbyWidgets::Bind<RateDialog>(hit.AddComponent<ui::Button>(), self, std::function<void(RateDialog&)>([star](RateDialog& dialog) { dialog.SetRating(star); }));
    }
    ui::Button& notNow = LobbyWidgets::Button(popup.Object(), "NotNowButton", { 90, 560, 340, 120 }, "NotNow", LobbyWidgets::BUTTON_GREY);
    LobbyWidgets::Bind<RateDialog>(notNow, self, &RateDialog::Cancel);
    rate.notNowButton = notNow.GetHandle<ui::Button>();
    ui::Button& submit = LobbyWidgets::Button(popup.Object(), "SubmitButton", { 470, 560, 340, 120 }, "Submit");
    LobbyWidgets::Bind<RateDialog>(submit, self, &RateDialog::Submit);
    // No star is filled at the start, so there is nothing to submit yet.
    submit.SetInteractable(false);
    rate.submitButton = submit.GetHandle<ui::Button>();
    // The lobby keeps the popup itself here, but for the two countdown dialogs below it keeps
    // their components.
    lobby.rateDialog = popup.GetHandle<ui::Popup>();

    // This question does not use Answers: its buttons belong to the countdown, so the component
    // needs their handles, and the taps go straight to its own methods.
    ui::Popup& cooperate = Question(parts.popups, "RateCooperateDialog", { 90, 560, 900, 760 }, "RateTitle", "RateCooperateQuestion");
    RateCooperateDialog& question = cooperate.Object().AddComponent<RateCooperateDialog>();
    question.cooperationDialog = cooperate.GetHandle<ui::Popup>();
    // Centred in the popup: 350 on the left, 200 wide, 350 on the right. It starts empty and gets
    // its text when a countdown runs.
    ui::Label& countdown = UiFactory::CreateLabel(cooperate.Object(), "Countdown", { 350, 440, 200, 90 }, "", 64);
    countdown.SetColor(render::Color::Rgb(255, 214, 110));
    question.countDownTextView = countdown.GetHandle<ui::Label>();
    const engine::Handle<RateCooperateDialog> asks = question.GetHandle<RateCooperateDialog>();
    ui::Button& refuse = LobbyWidgets::Button(cooperate.Object(), "IDontCareButton", { 90, 580, 340, 120 }, "IDontCare", LobbyWidgets::BUTTON_GREY);
    LobbyWidgets::Bind<RateCooperateDialog>(refuse, asks, &RateCooperateDialog::IDoNotCare);
    ui::Button& consent = LobbyWidgets::Button(cooperate.Object(), "ILoveBackgammonButton", { 470, 580, 340, 120 }, "ILoveBackgammon");
    LobbyWidgets::Bind<RateCooperateDialog>(consent, asks, &RateCooperateDialog::ILoveBackgammon);
    // The component gets both buttons so that it can hold them back until the countdown has ended.
    question.iDontCareButton = refuse.GetHandle<ui::Button>();
    question.iLoveBackgammonButton = consent.GetHandle<ui::Button>();
    lobby.rateCooperateDialog = asks;

    // Built like the cooperation question but with a single answer, so there is no way to refuse
    // in the dialog.
    ui::Popup& rulesPopup = Question(parts.popups, "RulesDialog", { 60, 300, 960, 1300 }, "RulesTitle", "RulesText");
    RulesDialog& rules = rulesPopup.Object().AddComponent<RulesDialog>();
    rules.rulesDialog = rulesPopup.GetHandle<ui::Popup>();
    ui::Label& rulesCountdown = UiFactory::CreateLabel(rulesPopup.Object(), "Countdown", { 380, 1000, 200, 90 }, "", 64);
    rulesCountdown.SetColor(render::Color::Rgb(255, 214, 110));
    rules.countDownTextView = rulesCountdown.GetHandle<ui::Label>();
    ui::Button& accept = LobbyWidgets::Button(rulesPopup.Object(), "AcceptButton", { 290, 1120, 380, 130 }, "Accept");
    LobbyWidgets::Bind<RulesDialog>(accept, rules.GetHandle<RulesDialog>(), &RulesDialog::AcceptRules);
    rules.acceptButton = accept.GetHandle<ui::Button>();
    lobby.rulesDialog = rules.GetHandle<RulesDialog>();
    // Both countdown dialogs are answered, never closed with the back button.
    for (ui::Popup* held : { &cooperate, &rulesPopup }) {
        held->SetHideOnBackButton(false);
    }
}

engine::Handle<ui::Popup> LobbyDialogs::BuildBoardPopups(const LobbyScene::Parts& parts)
{
    MainScene& lobby = parts.lobby;
    // The two popups leave by different routes: this one is stored in the lobby, where
    // BackgammonItem::InfoClicked looks for it, and the unlock question is returned to the caller.
    ui::Popup& info = LobbyWidgets::Dialog(parts.popups, "BackgammonInfoPanel", { 90, 460, 900, 1000 }, "TableInfo");
    LobbyWidgets::CloseButton(info, 900);
    TableInfo& table = info.Object().AddComponent<TableInfo>();
    ui::Label& title = UiFactory::CreateLabel(info.Object(), "BoardName", { 60, 130, 780, 80 }, "", 52);
    title.Settings().bold = true;
    table.title = title.GetHandle<ui::Label>();
    // The drawn picture is only a start; the handle lets the component put another one in its
    // place.
    table.boardImage = UiFactory::CreateImage(info.Object(), "BoardImage", { 330, 230, 240, 240 }, UiFactory::Sprite("Images/lobby/board_icon")).GetHandle<ui::Image>();
    // Each row joins a caption's term to the field that will hold its value label, so a new figure
    // needs only one more entry here and enough height.
    const std::pair<const char*, engine::Handle<ui::Label>*> rows[] = { { "MaxWin", &table.maxWin }, { "MaxDouble", &table.maxDouble },
        { "MoveTime", &table.moveTime }, { "GameTime", &table.globalTime } };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // The fourth row starts at 520 + 3 * 100 = 820 and ends at 910, inside the popup's height
        // of 1000.
        const float y = 520.0f + static_cast<float>(i) * 100.0f;
        LeftCaption(info.Object(), rows[i].first, { 60, y, 540, 90 }, rows[i].first, 42);
        // The value starts at 600, where the caption's box ends, and is aligned right so that the
        // figures line up on their last digit.
        ui::Label& value = UiFactory::CreateLabel(info.Object(), std::string(rows[i].first) + "Value", { 600, y, 240, 90 }, "", 44, ui::HorizontalAlign::Right);
        value.Settings().bold = true;
        value.SetColor(render::Color::Rgb(255, 210, 74));
        *rows[i].second = value.GetHandle<ui::Label>();
    }
    lobby.backgammonInfoPanel = info.GetHandle<ui::Popup>();

    ui::Popup& unlock = Question(parts.popups, "UnlockBoardPanel", { 90, 660, 900, 600 }, "UnlockTable", "UnlockTableText");
    // Left empty for the lobby to fill, since the price depends on the board being unlocked.
    ui::Label& price = UiFactory::CreateLabel(unlock.Object(), "GemPrice", { 300, 300, 300, 100 }, "", 64);
    price.SetColor(render::Color::Rgb(120, 210, 250));
    lobby.unlockGemText = price.GetHandle<ui::Label>();
    const engine::Handle<MainScene> owner = lobby.GetHandle<MainScene>();
    // Cancel has no action and only closes the question. Unlock acts after the popup was told to
    // hide, and does nothing if the lobby is gone.
    Answers(unlock, 440, "Cancel", nullptr, "Unlock", [owner] { if (owner) owner->ActivateBoardByGem(); });
    return unlock.GetHandle<ui::Popup>();
}

void LobbyDialogs::BuildMessages(const LobbyScene::Parts& parts)
{
    MainScene& lobby = parts.lobby;
    // Each message popup is built once here and kept by handle, so the lobby can show it later
    // without building anything.
    lobby.storeDialog = LobbyWidgets::Message(parts.popups, "StoreDialog", "NotEnoughGems");
    lobby.restrictusersDialog = LobbyWidgets::Message(parts.popups, "RestrictUsersDialog", "TableRestricted");
    lobby.loginSuccessAndroid = LobbyWidgets::Message(parts.popups, "LoginSuccess", "AccountLinked");
    lobby.loginFailed = LobbyWidgets::Message(parts.popups, "LoginFailed", "LinkFailed");
    lobby.noNetworkPanel = LobbyWidgets::Message(parts.popups, "NoNetworkPanel", "NoConnection");
    ui::Popup& exit = Question(parts.popups, "ExitDialog", { 140, 710, 800, 500 }, "", "ExitQuestion");
    const engine::Handle<MainScene> owner = lobby.GetHandle<MainScene>();
    // With a popup 800 wide, Answers puts the buttons at 40 and 440, which leaves margins of 40.
    // No only closes the popup.
    Answers(exit, 330, "No", nullptr, "Yes", [owner] { if (owner) owner->ExitGame(); });
    // The back key opens it; the same key must not close it again in that frame.
    exit.SetHideOnBackButton(false);
    lobby.exitDialog = exit.GetHandle<ui::Popup>();
}
