// Sending the support form and reading the answer.
#include "lobby/SupportDialog.h"

#include <nlohmann/json.hpp>

#include "account/UltimateAccountManager.h"
#include "core/Constants.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/Events.h"
#include "core/Logger.h"
#include "lobby/EmailPattern.h"
#include "lobby/LobbyLinks.h"
#include "lobby/TextTrim.h"
#include "platform/backend/HttpClient.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/device/Clipboard.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/InputField.h"

namespace {

// Checks the support form, sends it as a GET request and shows the outcome. An edit in either
// field runs RefreshSubmit, which sets the submit button by CanSend; SendEmail applies the same
// test, locks the form and sends, and OnAnswer unlocks it. The listeners and the request's
// callback hold a handle to the dialog, so they do nothing once it is gone.
constexpr std::chrono::milliseconds REQUEST_TIMEOUT{ 15000 };

// A missing field reads as empty text, which CanSend refuses.
std::string FieldText(const engine::Handle<ui::InputField>& field)
{
    const ui::InputField* input = field.Get();
    return input != nullptr ? input->Text() : std::string();
}

// Before a profile is loaded the id is empty, in the label, the clipboard and the request alike.
std::string PlayerUid()
{
    const auto profile = UltimateAccountManager::instance().Profile();
    return profile ? profile->uid : std::string();
}

} // namespace

bool SupportDialog::CanSend(const std::string& message, const std::string& email)
{
    // A message of spaces alone does not count, while spaces around a good address do no harm,
    // since SendEmail trims both values the same way before sending.
    return !TextTrim::Trim(message).empty() && EmailPattern::Matches(TextTrim::Trim(email));
}

std::string SupportDialog::RequestUrl(
    const std::string& host, const std::string& email, const std::string& uid, const std::string& message)
{
    using backend::HttpClient;
    // Without the escaping, an "&" typed in the message would end that parameter and start
    // another.
    return host + PATH + "?email=" + HttpClient::Escape(email) + "&uid=" + HttpClient::Escape(uid)
        + "&message=" + HttpClient::Escape(message);
}

std::optional<SupportDialog::SupportResponse> SupportDialog::ReadResponse(const std::string& body)
{
    // The last argument turns parse exceptions off: a broken body gives a discarded value, which
    // fails the object test below.
    const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    // The order counts, because reading a key that is absent from a constant JSON object is not
    // allowed; contains has to come before the brackets.
    if (!reply.is_object() || !reply.contains("type") || !reply["type"].is_string()) {
        return std::nullopt;
    }
    return SupportResponse{ reply["type"].get<std::string>() };
}

void SupportDialog::Start()
{
    // Locked until the first edit, as only a change in a field runs the check.
    if (ui::Button* submit = submitButton.Get()) {
        submit->SetInteractable(false);
    }
    // The profile may still be missing here; handleEvent fills the id in again when it is updated.
    RefreshId();
    const engine::Handle<SupportDialog> self = GetHandle<SupportDialog>();
    for (const auto& field : { MessageText, EmailText }) {
        if (ui::InputField* input = field.Get()) {
            input->onValueChanged.AddListener([self](const std::string&) {
                if (self) {
                    self->RefreshSubmit();
                }
            });
        }
    }
}

void SupportDialog::handleEvent(EventSender, int eventId, const std::any&)
{
    if (eventId == Events::PROFILE_UPDATED) {
        RefreshId();
    }
}

void SupportDialog::RefreshId()
{
    if (ui::Label* id = IDText.Get()) {
        id->SetText("ID: " + PlayerUid());
    }
}

void SupportDialog::RefreshSubmit()
{
    if (ui::Button* submit = submitButton.Get()) {
        submit->SetInteractable(CanSend(FieldText(MessageText), FieldText(EmailText)));
    }
}

void SupportDialog::CopyIdToClipboard()
{
    ui::Clipboard::SetText(PlayerUid());
}

void SupportDialog::SendEmail()
{
    const std::string message = FieldText(MessageText);
    const std::string email = FieldText(EmailText);
    if (!CanSend(message, email)) {
        return;
    }
    // Prevents a second request while this one is under way. OnAnswer releases both this button
    // and the popup's back button.
    if (ui::Button* submit = submitButton.Get()) {
        submit->SetInteractable(false);
    }
    if (ui::Popup* form = popup.Get()) {
        form->SetBackButtonBlocked(true);
    }
    const engine::Handle<SupportDialog> self = GetHandle<SupportDialog>();
    UltimateAccountManager::instance().Backend().Http().Get(
        RequestUrl(LobbyLinks::SupportHost(), TextTrim::Trim(email), PlayerUid(), TextTrim::Trim(message)),
        REQUEST_TIMEOUT, [self](const backend::WebResponse& response) {
            // An answer that arrives outside the main scene is dropped.
            if (self && Constants::isMainScene()) {
                self->OnAnswer(response);
            }
        });
}

void SupportDialog::OnAnswer(const backend::WebResponse& response)
{
    // A failed request is logged and opens neither panel, and the typed text stays in the fields.
    if (response.IsConnectionError() || response.IsProtocolError()) {
        Logger::Log("SD: the support request failed: " + response.error);
    } else {
        const auto reply = ReadResponse(response.body);
        if (reply && reply->type == SUCCESS) {
            // The fields are emptied on success only; after an error reply the player can send the
            // same text again.
            for (const auto& field : { MessageText, EmailText }) {
                if (ui::InputField* input = field.Get()) {
                    input->SetText("");
                }
            }
            if (engine::SceneObject* success = successPanel.Get()) {
                success->SetActive(true);
            }
        } else {
            // A readable reply of any type other than success also opens the error panel, but only
            // an unreadable one is logged.
            if (!reply) {
                Logger::Log("SD: the support reply is not readable");
            }
            if (engine::SceneObject* error = errorPanel.Get()) {
                error->SetActive(true);
            }
        }
    }
    // Given back in every case: SendEmail checks the fields again.
    if (ui::Button* submit = submitButton.Get()) {
        submit->SetInteractable(true);
    }
    if (ui::Popup* form = popup.Get()) {
        form->SetBackButtonBlocked(false);
    }
    // These views are hidden after every outcome, a failed request included.
    for (const auto& view : hiddenViewsOnErrorOrSuccess) {
        if (engine::SceneObject* hidden = view.Get()) {
            hidden->SetActive(false);
        }
    }
}
