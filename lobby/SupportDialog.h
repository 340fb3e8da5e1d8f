// The support form: an e-mail address and a message, sent with the player's
// public id to the server's support function. The submit button works while
// both are filled in properly and is always given back once an answer (or a
// failure) arrives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"

namespace backend {
struct WebResponse;
}
namespace engine {
class SceneObject;
}
namespace ui {
class Button;
class InputField;
class Label;
class Popup;
} // namespace ui

class SupportDialog : public EventHandlerComponent {
public:
    // The support function's reply.
    struct SupportResponse {
        std::string type;
    };
    static constexpr const char* SUCCESS = "success";
    static constexpr const char* PATH = "/support";

    engine::Handle<ui::Popup> popup;
    engine::Handle<ui::Label> IDText;
    engine::Handle<ui::InputField> MessageText;
    engine::Handle<ui::InputField> EmailText;
    engine::Handle<ui::Button> submitButton;
    engine::Handle<engine::SceneObject> successPanel;
    engine::Handle<engine::SceneObject> errorPanel;
    std::vector<engine::Handle<engine::SceneObject>> hiddenViewsOnErrorOrSuccess;

    void SendEmail();
    void CopyIdToClipboard();

    // Whether the form may be sent: a message and a well-formed address, both trimmed.
    static bool CanSend(const std::string& message, const std::string& email);
    // The request's address: the three values escaped, in this order.
    static std::string RequestUrl(
        const std::string& host, const std::string& email, const std::string& uid, const std::string& message);
    // The reply's record; none when the body is not a JSON object with a text "type".
    static std::optional<SupportResponse> ReadResponse(const std::string& body);

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

protected:
    void Start() override;

private:
    void RefreshId();
    void RefreshSubmit();
    void OnAnswer(const backend::WebResponse& response);
};
