// Builds the lobby's board pages: a page object per five boards under the
// scroll view's content, side by side, and a card per board on it.
#pragma once

#include <vector>

#include "core/EventHandlerComponent.h"
#include "lobby/BackgammonsPage.h"
#include "platform/engine/Handle.h"
#include "platform/ui/core/Prefab.h"

namespace engine {
class SceneObject;
}
namespace ui {
class Popup;
class ScrollView;
} // namespace ui
class BackgammonItem;
class MainScene;

class BackgammonScrollScript : public EventHandlerComponent {
public:
    engine::Handle<ui::ScrollView> scrollView;
    engine::Handle<engine::SceneObject> scrollcontent;
    // The page and card templates; a card's root holds its BackgammonItem.
    ui::Prefab content;
    ui::Prefab scrollItem;
    // The width of one page (the scroll view's viewport).
    float pageWidth = 1080.0f;
    engine::Handle<ui::Popup> unlockBoardPanel;
    engine::Handle<MainScene> mainScene;

    // Replaces every page under scrollcontent; returns the cards in catalogue order.
    std::vector<engine::Handle<BackgammonItem>> Inflate(const std::vector<BackgammonsPage>& pages);
    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

protected:
    void Start() override;
};
