// Making the lobby's page and card objects.
#include "lobby/BackgammonScrollScript.h"

#include "account/UltimateAccountManager.h"
#include "core/Events.h"
#include "lobby/BackgammonItem.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/widgets/ScrollView.h"

// Rebuilds the lobby's strip of pages from the list it is given, then places each card and hands
// it its board. Cards are returned page by page and slot by slot, and LobbyBackgammonsLoader
// relies on that order to find a card by its number. Apart from this, the script only puts the
// scroll view at its left end and asks the account manager to load the boards when it starts.
std::vector<engine::Handle<BackgammonItem>> BackgammonScrollScript::Inflate(const std::vector<BackgammonsPage>& pages)
{
    std::vector<engine::Handle<BackgammonItem>> cards;
    engine::SceneObject* parent = scrollcontent.Get();
    // All three parts are checked before anything is destroyed, so an incomplete setup leaves the
    // existing pages alone and returns an empty list.
    if (parent == nullptr || !content || !scrollItem) {
        return cards;
    }
    parent->DestroyChildren();
    ui::RectTransform& strip = ui::RectTransform::Of(*parent);
    const render::Rect stripRect = strip.LocalRect();
    // The strip is as wide as all pages together: 3 pages of 1080 give 3240.
    strip.SetTopLeftRect(stripRect.x, stripRect.y, pageWidth * static_cast<float>(pages.size()), stripRect.h);
    for (const BackgammonsPage& page : pages) {
        engine::SceneObject& pageObject = content.Instantiate(parent);
        pageObject.SetName("page " + std::to_string(page.index + 1));
        ui::RectTransform& place = ui::RectTransform::Of(pageObject);
        const render::Rect rect = place.LocalRect();
        place.SetTopLeftRect(pageWidth * static_cast<float>(page.index), rect.y, rect.w, rect.h);
        for (std::size_t slot = 0; slot < page.boards.size(); ++slot) {
            engine::SceneObject& card = scrollItem.Instantiate(&pageObject);
            ui::RectTransform& cardPlace = ui::RectTransform::Of(card);
            // The template's own top is the gap between cards: slot k sits k cards and k + 1 gaps down.
            const render::Rect cardRect = cardPlace.LocalRect();
            const float row = static_cast<float>(slot);
            // With a card height of 200 and a template top of 20, slot 2 lands at 20 + 2 * 220 =
            // 460.
            cardPlace.SetTopLeftRect(cardRect.x, cardRect.y + row * (cardRect.h + cardRect.y), cardRect.w, cardRect.h);
            auto* item = card.GetComponent<BackgammonItem>();
            // A template without the component still yields a card, so the returned list has no
            // gaps.
            if (item == nullptr) {
                item = &card.AddComponent<BackgammonItem>();
            }
            item->Board_ = page.boards[slot];
            item->ScrollScript = GetHandle<BackgammonScrollScript>();
            item->unlockBoardPanel = unlockBoardPanel;
            // The id is read without a check, so a page must not hold a null board.
            card.SetName(page.boards[slot]->ID);
            cards.push_back(item->GetHandle<BackgammonItem>());
        }
    }
    return cards;
}

void BackgammonScrollScript::Start()
{
    if (ui::ScrollView* scroll = scrollView.Get()) {
        scroll->SetHorizontalNormalizedPosition(0.0f);
    }
    if (UltimateAccountManager::HasInstance()) {
        UltimateAccountManager::instance().LoadBoards();
    }
}

void BackgammonScrollScript::handleEvent(EventSender, int eventId, const std::any&)
{
    // The pages are built from the catalogue once per visit (at the loader's
    // start); a catalogue that arrives later shows on the next visit.
    (void)eventId;
}
