// Drawing a board's card and answering its taps.
#include "lobby/BackgammonItem.h"

#include <nlohmann/json.hpp>

#include "account/UltimateAccountManager.h"
#include "core/Backgammon.h"
#include "core/Constants.h"
#include "core/DatabaseEntities/Board.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "lobby/LobbyHooks.h"
#include "lobby/MainScene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/CanvasGroup.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/tween/Animate.h"

namespace {

// Shows one board on its card and keeps the lock, gem and speed panels in step with the account.
// UpdateUi works out which panel to show, then either fades to the new look or sets it at once.
// While a fade runs, animating makes further calls leave only a mark in uiUpdatedSince, and
// FinishAnimation then repeats the update with the lock state read afresh. Wake has to come before
// the first update, because UpdateUi gives up without LevelParams. Taps pass the board on to the
// match-making hook or announce it for the info popup.
constexpr double FIRST_LOAD_DELAY = 2.0;

std::string BoardJson(const DatabaseEntities::Board* board)
{
    // Null is accepted because UpdateUi also logs through here when it has no board.
    return board != nullptr ? board->ToSerializable().ToJson().dump() : "null";
}

ui::CanvasGroup& GroupOf(engine::SceneObject& panel)
{
    if (auto* group = panel.GetComponent<ui::CanvasGroup>()) {
        return *group;
    }
    return panel.AddComponent<ui::CanvasGroup>();
}

} // namespace

render::Sprite BackgammonItem::BoardIcon(const std::string& boardId)
{
    // A board without its own art (no bundle yet) keeps the card's drawn picture.
    if (!Backgammon::getAssetByBoardId || !Backgammon::getAssetByBoardId(boardId)) {
        return {};
    }
    return Backgammon::LoadBoardIcon(boardId);
}

std::string BackgammonItem::PriceText(std::int32_t amount)
{
    // 9999 stays "9999", while 10000 is the first amount passed to ToKMB.
    return amount < 10000 ? std::to_string(amount) : ExtensionMethods::ToKMB(amount);
}

void BackgammonItem::Wake()
{
    LevelParams = LevelText;
}

void BackgammonItem::Start()
{
    if (Logger::LOG_ENABLED) {
        Logger::Log("Board: " + BoardJson(Board_.get()));
    }
}

void BackgammonItem::UpdateUi(bool firstLoad, bool isLocked, bool forceAniamte)
{
    // The arguments of a refused call are dropped. Only the mark survives, and FinishAnimation
    // reads it when the running fade ends.
    if (!Board_ || !LevelParams || animating) {
        Logger::Log(std::string("BI: UpdateUI canceled. Board: ") + BoardJson(Board_.get())
            + ", LevelParams: " + (LevelParams ? "set" : "null") + ", animating? " + (animating ? "True" : "False"));
        uiUpdatedSince = true;
        return;
    }
    animating = true;
    uiUpdatedSince = false;
    const DatabaseEntities::Board& board = *Board_;
    auto& account = UltimateAccountManager::instance();

    if (ui::Label* name = title.Get()) {
        name->SetText(board.Name);
    }
    if (ui::Label* cost = price.Get()) {
        cost->SetTerm("Price", { PriceText(board.Price) });
    }
    // At most one panel is visible: gem needs an unlocked board, and speed needs one that is
    // unlocked and has no gem panel.
    const bool gemVisible
        = !isLocked && !account.IsBoardPurchased(board) && UltimateAccountManager::IsBoardActivateableByGem(board);
    const bool speedVisible = board.Speed >= 1 && !isLocked && !gemVisible;
    // The old state must be read before the next line overwrites it, or a change could not be
    // seen.
    const bool wasActive = isActive;
    isActive = !isLocked;
    const bool played = Constants::IsLightAnimated(board.ID);
    // Unless forced, a fade needs an unlocked board whose light has not played yet, on first load
    // or on a change from locked. A locked board is therefore set at once.
    const bool animate
        = forceAniamte || (isActive && (firstLoad || wasActive != isActive) && transitionAmount > 0 && !played);
    Logger::Log("BI: Animate: " + board.ID + ", " + (animate ? "True" : "False") + ", transition: "
        + std::to_string(transitionAmount) + ", Animated? " + (played ? "True" : "False"));
    if (ui::Label* level = LevelParams.Get()) {
        level->SetParameter("LEVEL", std::to_string(board.Level));
    }
    const render::Color target = isLocked ? imageInactiveColor : imageActiveColor;
    // The order matters: the fade loop below knows gem as index 1 and speed as index 2.
    const std::pair<engine::Handle<engine::SceneObject>, bool> panels[]
        = { { LockPanel, isLocked }, { GemPanel, gemVisible }, { SpeedPanel, speedVisible } };
    if (firstLoad) {
        for (const auto& [panel, visible] : panels) {
            // Panels that will not be shown go off now, so they are not seen during the two-second
            // wait before the first fade.
            if (engine::SceneObject* object = panel.Get(); object != nullptr && !visible) {
                object->SetActive(false);
            }
        }
    }
    if (animate) {
        const double delay = firstLoad ? FIRST_LOAD_DELAY : transitionDelay;
        if (ui::Image* image = BoardImage.Get()) {
            ui::Animate::Colour(*image, target, transitionAmount)->SetDelay(delay);
        }
        // The callbacks run after this call has returned, when the card may be gone, so they hold
        // handles and a copy of the id instead of references.
        const engine::Handle<BackgammonItem> self = GetHandle<BackgammonItem>();
        const std::string boardId = board.ID;
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& [panel, visible] = panels[i];
            engine::SceneObject* object = panel.Get();
            if (object == nullptr) {
                continue;
            }
            ui::CanvasGroup& group = GroupOf(*object);
            if (visible && (!object->IsActiveSelf() || firstLoad)) {
                // Alpha is cleared before the panel is switched on, so it fades in from nothing
                // instead of flashing at full strength.
                group.SetAlpha(0.0f);
                object->SetActive(true);
            }
            const engine::Handle<engine::SceneObject> handle = panel;
            const bool shown = visible;
            const bool isGem = i == 1;
            const bool isSpeed = i == 2;
            ui::Animate::Fade(group, visible ? 1.0f : 0.0f, transitionAmount)
                ->SetDelay(delay)
                .OnComplete([self, handle, shown, isGem, isSpeed, boardId] {
                    if (engine::SceneObject* done = handle.Get()) {
                        done->SetActive(shown);
                    }
                    if (isGem) {
                        Constants::MarkLightAnimationAsPlayed(boardId, true);
                    }
                    // All the fades share one delay and length, so the last panel's end stands for
                    // the whole animation. With the defaults that is 0.2 + 0.5 = 0.7 seconds, or
                    // 2.5 on first load.
                    if (isSpeed && self) {
                        self->FinishAnimation();
                    }
                });
        }
        // Without a speed panel no callback would clear animating, and the card would refuse every
        // later update.
        if (!SpeedPanel) {
            FinishAnimation();
        }
    } else {
        if (ui::Image* image = BoardImage.Get()) {
            image->SetColor(target);
        }
        for (const auto& [panel, visible] : panels) {
            if (engine::SceneObject* object = panel.Get()) {
                object->SetActive(visible);
                // An earlier fade may have left the panel at alpha 0, where switching it on alone
                // would show nothing.
                GroupOf(*object).SetAlpha(1.0f);
            }
        }
        animating = false;
    }
    if (speedVisible) {
        if (ui::Label* speed = SpeedText.Get()) {
            speed->SetParameter("BOARD_TIME", std::to_string(board.ActionTime));
        }
    }
    if (ui::Image* image = BoardImage.Get()) {
        if (render::Sprite icon = BoardIcon(board.ID)) {
            image->SetSprite(std::move(icon));
        }
    }
}

void BackgammonItem::FinishAnimation()
{
    animating = false;
    // The flag animating is already false here, so this call is not refused. It is not forced
    // either, so it fades only if the board's state asks for it.
    if (uiUpdatedSince) {
        UpdateUi(false, UltimateAccountManager::instance().IsBoardLocked(Board_.get()), false);
    }
    uiUpdatedSince = false;
}

void BackgammonItem::handleEvent(EventSender, int eventId, const std::any& data)
{
    if (eventId != Events::BOARD_ACTIVATED || !Board_) {
        return;
    }
    // Matched by id: the catalogue's objects may have been replaced since the card was made.
    const auto& activated = Events::DataOf<Events::BOARD_ACTIVATED>(data);
    if (activated && activated->ID == Board_->ID) {
        Logger::Log("BI: BoardActivated " + BoardJson(activated.get()));
        // Forced, so the fade plays even when this board's light is already marked as played.
        UpdateUi(false, false, true);
    }
}

void BackgammonItem::Clicked()
{
    if (!Board_) {
        Logger::LogInconsistency("BI: BoardNull???: " + Object().Name());
        return;
    }
    // Recorded before the hook is called, so the selection already names this board when findGame
    // runs.
    UltimateAccountManager::instance().selectedBoard = Board_;
    if (LobbyHooks::findGame) {
        LobbyHooks::findGame(Board_, unlockBoardPanel);
    } else {
        Logger::LogWarning("BI: no match-maker to find a game on " + Board_->ID);
    }
}

void BackgammonItem::InfoClicked()
{
    if (Logger::LOG_ENABLED) {
        Logger::Log("Board: " + BoardJson(UltimateAccountManager::instance().selectedBoard.get()));
    }
    Events::ariseHandlers<Events::BACKGAMMOM_ITEM_SELECTED>(this, Board_);
    if (MainScene* lobby = MainScene::instance.Get()) {
        if (ui::Popup* info = lobby->backgammonInfoPanel.Get()) {
            info->Show();
        }
    }
}
