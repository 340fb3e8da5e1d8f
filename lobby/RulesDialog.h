// The rules the player accepts once the server asks for it: the accept button
// works only after a 75-second countdown.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/tween/Tween.h"

namespace ui {
class Button;
class Label;
class Popup;
} // namespace ui

class RulesDialog : public engine::Component {
public:
    static constexpr int TIMEOUT = 75;
    static constexpr const char* ACCEPTED_KEY = "did-accepted-rules";

    engine::Handle<ui::Popup> rulesDialog;
    engine::Handle<ui::Label> countDownTextView;
    engine::Handle<ui::Button> acceptButton;

    void ShowDialog();
    void AcceptRules();

protected:
    void OnDestroy() override;

private:
    ui::TweenPtr countdown;
};
