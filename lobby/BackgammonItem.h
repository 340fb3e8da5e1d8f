// One board's card on a lobby page: name, price, a lock panel with the level
// it opens at, a gem panel while it can be unlocked by gems, a speed badge
// with the seconds per move. The picture lights up and the panels fade when
// the board becomes reachable. A tap hands the board to match-making; the
// info button opens the board's figures.
#pragma once

#include <memory>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"
#include "platform/render/Color.h"
#include "platform/render/Sprite.h"

namespace DatabaseEntities {
class Board;
}
namespace engine {
class SceneObject;
}
namespace ui {
class Image;
class Label;
class Popup;
} // namespace ui
class BackgammonScrollScript;

class BackgammonItem : public EventHandlerComponent {
public:
    engine::Handle<ui::Label> title;
    engine::Handle<ui::Label> price;
    engine::Handle<ui::Label> LevelText;
    engine::Handle<ui::Label> SpeedText;
    engine::Handle<ui::Image> BoardImage;
    engine::Handle<engine::SceneObject> LockPanel;
    engine::Handle<engine::SceneObject> GemPanel;
    engine::Handle<engine::SceneObject> SpeedPanel;
    render::Color imageActiveColor = render::Color::Rgb(255, 255, 255);
    render::Color imageInactiveColor = render::Color::Rgb(110, 112, 120);
    double transitionAmount = 0.5;
    double transitionDelay = 0.2;

    // Set by the scroll script.
    std::shared_ptr<DatabaseEntities::Board> Board_;
    engine::Handle<BackgammonScrollScript> ScrollScript;
    engine::Handle<ui::Popup> unlockBoardPanel;

    bool isActive = false;
    bool animating = false;
    bool uiUpdatedSince = false;
    // The LEVEL parameter's holder (the level label).
    engine::Handle<ui::Label> LevelParams;

    void UpdateUi(bool firstLoad, bool isLocked, bool forceAniamte);
    void Clicked();
    void InfoClicked();
    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

    // The price as the card shows it inside the "Price" term: plain below 10,000, else short.
    static std::string PriceText(std::int32_t amount);
    // The board's own picture from its bundle; none while it has no bundle.
    static render::Sprite BoardIcon(const std::string& boardId);

protected:
    void Wake() override;
    void Start() override;

private:
    void FinishAnimation();
};
