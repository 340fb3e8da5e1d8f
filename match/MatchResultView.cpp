// Writing a result's figures.
#include "match/MatchResultView.h"

#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "match/MatchResult.h"
#include "platform/ui/core/Label.h"

// Any count other than 2 or 3, even 0, reads as a single game.
const char* MatchResultView::WinKindTerm(int winCount)
{
    switch (winCount) {
    case 3:
        return "WinBackgammon";
    case 2:
        return "WinGammon";
    default:
        return "WinSingle";
    }
}

void MatchResultView::Show(const MatchResult& result)
{
    // Writes one figure and skips a label that is not there. Only amounts above zero get the plus:
    // 50 becomes "+50", while 0 and losses stay as the formatter writes them.
    const auto write = [](const engine::Handle<ui::Label>& label, std::int64_t amount, bool signedAmount) {
        if (ui::Label* text = label.Get()) {
            const std::string digits = ExtensionMethods::ToReadableFormat(amount);
            text->SetText(signedAmount && amount > 0 ? "+" + digits : digits);
        }
    };
    if (ui::Label* kind = winKindText.Get()) {
        kind->SetTerm(WinKindTerm(result.winCount));
    }
    // userCoins is the winner's payment after a win and the negative stake otherwise, so a loss
    // shows below zero.
    write(coinsText, result.userCoins(), true);
    write(xpText, result.userXPs, true);
    write(gemsText, result.userGems, true);
}

void MatchResultView::handleEvent(EventSender, int eventId, const std::any& data)
{
    if (eventId == Events::GAME_RESULT) {
        // An event that carries no result leaves the labels as they were.
        if (const auto& result = Events::DataOf<Events::GAME_RESULT>(data)) {
            Show(*result);
        }
    }
}
