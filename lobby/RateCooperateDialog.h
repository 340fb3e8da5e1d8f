// The question asked before a rating the server insists on: the player
// either declines (never asked again) or goes on to rate, without a "not now".
// Both answers work only after a 75-second countdown.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/tween/Tween.h"

namespace ui {
class Button;
class Label;
class Popup;
} // namespace ui
class MainScene;

class RateCooperateDialog : public engine::Component {
public:
    static constexpr int TIMEOUT = 75;

    engine::Handle<ui::Popup> cooperationDialog;
    engine::Handle<ui::Label> countDownTextView;
    engine::Handle<ui::Button> iDontCareButton;
    engine::Handle<ui::Button> iLoveBackgammonButton;
    // Set by the lobby when it is created.
    engine::Handle<MainScene> mainScene;

    void ShowDialog();
    void IDoNotCare();
    void ILoveBackgammon();

protected:
    void OnDestroy() override;

private:
    void SetButtons(bool on);
    ui::TweenPtr countdown;
};
