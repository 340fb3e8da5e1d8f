// The answer panel of a double the opponent offered (or, in its second copy,
// of a redouble that answered the user's own offer): shows the new cube value
// and stake with a shrinking bar, and takes the double by itself when the
// player has not answered within RespondTime seconds of server time.
#pragma once

#include <any>
#include <cstdint>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class GameControllerView;
namespace ui {
class Image;
class Label;
class Popup;
} // namespace ui

class DoubleOfferredPanel : public EventHandlerComponent {
public:
    enum class Kind { Double, Redouble };

    static constexpr int RESPOND_SECONDS = 11;

    explicit DoubleOfferredPanel(Kind kind = Kind::Double);

    // The panel on its own hidden popup under parent (a canvas), with its texts,
    // bar and buttons; the buttons' clicks are the controller's to bind.
    static DoubleOfferredPanel& Create(engine::SceneObject& parent, Kind kind);

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;
    void handleRemoteEvent(EventSender sender, int eventId, const std::any& data) override;

    engine::Handle<GameControllerView> gameController;
    engine::Handle<ui::Label> DoubleSizeText;
    engine::Handle<ui::Label> NewBetText;
    engine::Handle<engine::SceneObject> ResignButton;
    engine::Handle<engine::SceneObject> RedoubleButton;
    engine::Handle<engine::SceneObject> RedoubleButtonDisabled;
    engine::Handle<engine::SceneObject> AcceptButton;
    engine::Handle<ui::Image> Timer;
    int RespondTime = RESPOND_SECONDS;
    // Server milliseconds at which the running timer started.
    std::int64_t offerReqestTime = 0;
    bool TimerActive = false;
    const bool isRedoublePanel;
    // The popup this panel sits on, taken when it wakes.
    engine::Handle<ui::Popup> dialog;

protected:
    void Wake() override;
    void Start() override;
    void Update() override;

private:
    void StartTimer();
    void StopTimer();
    // The next cube value and stake, as the player would take them.
    void WriteOffer();
    // The redouble button or its disabled twin, by whether a redouble is possible; returns which.
    bool ShowRedoubleButtons();
};
