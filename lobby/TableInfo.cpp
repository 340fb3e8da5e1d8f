// Filling the board-info popup for the board just selected.
#include "lobby/TableInfo.h"

#include "core/Backgammon.h"
#include "core/DatabaseEntities/Board.h"
#include "core/Events.h"
#include "lobby/BackgammonItem.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"

// Fills the popup's labels and picture from the board carried by a selection event. Other events,
// and a selection without a board, leave the previous content in place.
void TableInfo::handleEvent(EventSender, int eventId, const std::any& data)
{
    if (eventId != Events::BACKGAMMOM_ITEM_SELECTED) {
        return;
    }
    const auto& board = Events::DataOf<Events::BACKGAMMOM_ITEM_SELECTED>(data);
    if (!board) {
        return;
    }
    // Each label is paired with its finished text, so one loop can write them all and skip missing
    // labels. The numbers are shown as stored, without units.
    const std::pair<const engine::Handle<ui::Label>*, std::string> texts[] = { { &title, board->Name },
        { &maxWin, board->MaxWin() }, { &maxDouble, std::to_string(board->MaximumDouble()) },
        { &moveTime, std::to_string(board->ActionTime) }, { &globalTime, std::to_string(board->GlobalTime) } };
    for (const auto& [label, text] : texts) {
        if (ui::Label* target = label->Get()) {
            target->SetText(text);
        }
    }
    if (ui::Image* image = boardImage.Get()) {
        // When there is no icon for this board id, the image keeps the picture it had.
        if (render::Sprite icon = BackgammonItem::BoardIcon(board->ID)) {
            image->SetSprite(std::move(icon));
        }
    }
}
