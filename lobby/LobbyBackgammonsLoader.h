// The lobby's board pages: splits the catalogue into pages of five, lights the
// five lights above the visible page (with a fade and a sound the first time
// a board is reachable), switches pages back and forth, and tells the lobby's
// other parts once per visit that the lobby is ready.
#pragma once

#include <optional>
#include <vector>

#include "core/EventHandlerComponent.h"
#include "lobby/BackgammonsPage.h"
#include "platform/engine/Handle.h"

namespace ui {
class Button;
}
class BackgammonItem;
class BackgammonScrollScript;
class MainScene;

class LobbyBackgammonsLoader : public EventHandlerComponent {
public:
    static constexpr double FIRST_LOAD_LIGHT_DELAY = 2.0;
    static constexpr double LIGHT_DELAY = 0.2;
    static constexpr double FIRST_LOAD_SOUND_DELAY = 1.5;

    std::vector<BackgammonsPage> pages;
    int currentPageIndex = 0;
    std::optional<BackgammonsPage> currentPage;
    std::vector<engine::Handle<BackgammonItem>> uiBoards;
    engine::Handle<ui::Button> nextButton;
    int switchDirection = 1;
    double transitionDurationBetweenPageScroll = 0.2;
    double scrollPageDuration = 0.4;
    bool adSuggested = false;
    engine::Handle<MainScene> mainScene;
    engine::Handle<BackgammonScrollScript> inflater;

    // Brings the visible page's lights and cards up to date; true when a new light began to come on.
    bool RefreshState(bool firstLoad, bool preScroll);
    void NextPage();
    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

protected:
    void Wake() override;
    void Start() override;

private:
    bool BuildPages();
    engine::Routine ScrollToCurrentPage();
    void SuggestLobbyReady(double delay);
};
