// Pages, lights and page switching of the lobby.
#include "lobby/LobbyBackgammonsLoader.h"

#include "account/UltimateAccountManager.h"
#include "core/AppPreferences.h"
#include "core/Constants.h"
#include "core/DatabaseEntities/Board.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "core/SoundPlayer.h"
#include "lobby/BackgammonItem.h"
#include "lobby/BackgammonScrollScript.h"
#include "lobby/MainScene.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Wait.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/tween/Animate.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/ScrollView.h"

namespace {

// Cuts the board catalogue into pages and keeps the lights and cards of the current page in step
// with the account. RefreshState does this work at the start, on a level-up and twice for each
// page change. The first pass of a page change, before the scroll, keeps lights that have never
// played dark. The second, after the scroll, lets them come on with their sound. Played marks kept
// through Constants decide which lights count as new, and the next button stays off while a scroll
// or a new light is running.
constexpr render::Color LIGHT_OFF{ 1.0f, 1.0f, 1.0f, 0.0f };
// Both colours are white and differ only in alpha, so a fade never shifts the picture's tint.
constexpr render::Color LIGHT_ON{ 1.0f, 1.0f, 1.0f, 1.0f };

void PlayLightSound(const std::string& clipName, double delay)
{
    if (clipName.empty() || !audio::AudioSystem::HasInstance()) {
        return;
    }
    auto clip = audio::AudioSystem::Instance().LoadClip(std::string(SoundPlayer::SOUNDS_FOLDER) + clipName);
    SoundPlayer::instance().PlaySound({ 0, 0 }, std::move(clip), delay);
}

void SetInteractable(const engine::Handle<ui::Button>& button, bool on)
{
    // Taking a handle lets delayed callers use this after the button is gone; nothing happens
    // then.
    if (ui::Button* target = button.Get()) {
        target->SetInteractable(on);
    }
}

} // namespace

void LobbyBackgammonsLoader::Wake()
{
    // Both partners are looked up on this same object. If the lobby is missing its handle stays
    // empty, and RefreshState returns false.
    if (auto* lobby = GetComponent<MainScene>()) {
        mainScene = lobby->GetHandle<MainScene>();
    }
    if (auto* scroll = GetComponent<BackgammonScrollScript>()) {
        inflater = scroll->GetHandle<BackgammonScrollScript>();
    }
}

void LobbyBackgammonsLoader::Start()
{
    RefreshState(true, false);
}

void LobbyBackgammonsLoader::handleEvent(EventSender, int eventId, const std::any&)
{
    // A new level may have opened boards, so the visible page is evaluated again without the
    // first-load delays.
    if (eventId == Events::LEVEL_UP) {
        RefreshState(false, false);
    }
}

bool LobbyBackgammonsLoader::BuildPages()
{
    const auto boards = UltimateAccountManager::instance().Boards();
    if (!boards || boards->empty()) {
        return false;
    }
    // Only full pages are made: 12 boards give 12 / 5 = 2 pages, and the last two boards get no
    // card. This also keeps the ranges below inside the catalogue.
    const std::size_t pageCount = boards->size() / BackgammonsPage::SIZE;
    Logger::Log("Lobby: TotalPages: " + std::to_string(pageCount) + ", BoardsCount: " + std::to_string(boards->size()));
    pages.clear();
    for (std::size_t i = 0; i < pageCount; ++i) {
        BackgammonsPage page;
        page.index = static_cast<int>(i);
        // Page 1 takes the half-open range from 5 to 10, that is boards 5 to 9.
        page.boards.assign(boards->begin() + static_cast<long>(i * BackgammonsPage::SIZE),
            boards->begin() + static_cast<long>((i + 1) * BackgammonsPage::SIZE));
        pages.push_back(std::move(page));
    }
    if (BackgammonScrollScript* scroll = inflater.Get()) {
        uiBoards = scroll->Inflate(pages);
    }
    return true;
}

bool LobbyBackgammonsLoader::RefreshState(bool firstLoad, bool preScroll)
{
    // Pages are built on first need. While the catalogue is empty uiBoards stays empty too, so a
    // later call tries again.
    if (uiBoards.empty() && !BuildPages()) {
        return false;
    }
    // Fewer than five boards make no page: there is nothing to light.
    if (currentPageIndex < 0 || currentPageIndex >= static_cast<int>(pages.size())) {
        return false;
    }
    MainScene* lobby = mainScene.Get();
    if (lobby == nullptr) {
        return false;
    }
    currentPage = pages[static_cast<std::size_t>(currentPageIndex)];
    // The loop below indexes boards by light number, so the page needs at least as many boards as
    // there are lights.
    if (currentPage->boards.size() < lobby->lobbyImages.size()) {
        return false;
    }
    auto& account = UltimateAccountManager::instance();
    ui::Tweens& tweens = ui::UiSystem::Instance().GetTweens();
    const double slowFade = lobby->backgroundTransitionAmount;
    bool newLight = false;
    for (std::size_t k = 0; k < lobby->lobbyImages.size(); ++k) {
        // Cards lie in one flat list in Inflate's order: light 2 on page 1 belongs to card 5 * 1 +
        // 2 = 7.
        const std::size_t cardIndex = BackgammonsPage::SIZE * static_cast<std::size_t>(currentPage->index) + k;
        Logger::Log("Lobby: GettingBoardAt: " + std::to_string(cardIndex));
        ui::Image* light = lobby->lobbyImages[k].Get();
        const auto& board = currentPage->boards[k];
        BackgammonItem* card = cardIndex < uiBoards.size() ? uiBoards[cardIndex].Get() : nullptr;
        if (light == nullptr || card == nullptr) {
            continue;
        }
        light->Object().SetActive(true);
        const bool locked = account.IsBoardLocked(board.get());
        const bool played = Constants::IsLightAnimated(board->ID);
        // Before a scroll, an open board whose light has not played is treated like a locked one,
        // card included, so that its first lighting happens once the page is in view.
        if (locked || (preScroll && !played)) {
            // A fade still running on this light would fight the new colour.
            tweens.KillTarget(light);
            if (firstLoad) {
                light->SetColor(LIGHT_OFF);
            } else {
                ui::Animate::Colour(*light, LIGHT_OFF, transitionDurationBetweenPageScroll);
            }
            if (locked) {
                // Taking the mark back lets the light play as new when the board opens later.
                Constants::MarkLightAnimationAsPlayed(board->ID, false);
            }
            card->UpdateUi(firstLoad, true, false);
            continue;
        }
        // On first load a light that has already played is simply set on. On later refreshes every
        // open board's light goes through the fade.
        const bool animate = firstLoad ? !played : true;
        Logger::Log("AnimateBoard: " + std::to_string(k + 1) + ", ? " + (animate ? "True" : "False"));
        tweens.KillTarget(light);
        if (!animate) {
            light->SetColor(LIGHT_ON);
            card->UpdateUi(firstLoad, false, false);
            continue;
        }
        // As the lights have always worked: the last animating slot decides.
        newLight = !played;
        double duration = slowFade;
        if (firstLoad) {
            light->SetColor(LIGHT_OFF);
        } else if (!played) {
            duration = transitionDurationBetweenPageScroll;
        }
        const std::string boardId = board->ID;
        ui::Animate::Colour(*light, LIGHT_ON, duration)
            ->SetDelay(firstLoad ? FIRST_LOAD_LIGHT_DELAY : LIGHT_DELAY)
            .OnComplete([boardId] {
                Constants::MarkLightAnimationAsPlayed(boardId, true);
                // Saved at once, so a light seen once does not play again after a crash.
                AppPreferences::Save();
            });
        // After a scroll or a level-up the card is made to fade along with its light; on first
        // load the card is forced too.
        card->UpdateUi(firstLoad, false, !preScroll);
    }
    if (newLight && !preScroll) {
        PlayLightSound(lobby->lightTurningOnAudio, firstLoad ? FIRST_LOAD_SOUND_DELAY : 0.0);
    }
    if (newLight) {
        // The button is held for one second longer than the slow fade. The true returned below
        // tells ScrollToCurrentPage not to enable it earlier.
        SetInteractable(nextButton, false);
        const engine::Handle<ui::Button> button = nextButton;
        (void)ExtensionMethods::DoAfter(slowFade + 1.0, [button] { SetInteractable(button, true); });
        // With a slow fade of 1 second this is 2.0 + 1.0 + 1.5 = 4.5 seconds on first load and 3.0
        // otherwise.
        SuggestLobbyReady((firstLoad ? 2.0 : 0.5) + slowFade + 1.5);
        return true;
    }
    SuggestLobbyReady(1.5);
    return false;
}

void LobbyBackgammonsLoader::SuggestLobbyReady(double delay)
{
    if (adSuggested) {
        return;
    }
    // Set when the event is scheduled, not when it is raised, so the first caller's delay counts
    // and later ones are ignored.
    adSuggested = true;
    const engine::Handle<LobbyBackgammonsLoader> self = GetHandle<LobbyBackgammonsLoader>();
    (void)ExtensionMethods::DoAfter(delay, [self] {
        // Once per visit: a lobby left in the meantime raises nothing.
        if (self) {
            Events::ariseHandlers<Events::LOBBY_READY>(self.Get());
        }
    });
}

void LobbyBackgammonsLoader::NextPage()
{
    if (pages.size() <= 1) {
        return;
    }
    SetInteractable(nextButton, false);
    // The direction turns round at either end, which keeps the index in range. With three pages
    // the steps from page 0 are 1, 2, 1, 0, 1.
    currentPageIndex = std::max(0, currentPageIndex + (switchDirection == 1 ? 1 : -1));
    StartRoutine(ScrollToCurrentPage());
    // This pass already works on the new page, while the routine moves the view to it.
    RefreshState(false, true);
    if (currentPageIndex >= static_cast<int>(pages.size()) - 1) {
        switchDirection = -1;
    } else if (currentPageIndex <= 0) {
        switchDirection = 1;
    }
}

engine::Routine LobbyBackgammonsLoader::ScrollToCurrentPage()
{
    co_await engine::NextFrame();
    // NextPage starts this only with two or more pages, so the divisor is at least 1. Page 1 of 3
    // gives 0.5.
    const float position = static_cast<float>(currentPageIndex) / static_cast<float>(pages.size() - 1);
    Logger::Log("POSX: " + std::to_string(position) + ", count: " + std::to_string(pages.size()));
    if (ui::ScrollView* scroll = inflater ? inflater->scrollView.Get() : nullptr) {
        const engine::Handle<ui::ScrollView> view = scroll->GetHandle<ui::ScrollView>();
        ui::UiSystem::Instance()
            .GetTweens()
            .Float(scroll->HorizontalNormalizedPosition(), position, scrollPageDuration,
                [view](float value) {
                    if (ui::ScrollView* target = view.Get()) {
                        target->SetHorizontalNormalizedPosition(value);
                    }
                })
            ->SetTarget(scroll);
    }
    co_await engine::WaitSeconds(scrollPageDuration);
    if (ui::Button* button = nextButton.Get()) {
        // NextPage has updated the direction by now, so the mirrored button points the way the
        // next tap will go.
        ui::RectTransform::Of(button->Object()).SetScaleX(switchDirection == 1 ? 1.0f : -1.0f);
    }
    // True means a new light is coming on and RefreshState has timed the button's return itself,
    // so it is left off here.
    SetInteractable(nextButton, !RefreshState(false, false));
}
