// The figures on a result screen: how the game was won (single game, gammon, backgammon), and the
// coins, XP and gems the user takes from it, written when the result comes.
#pragma once

#include <any>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"

struct MatchResult;
namespace ui {
class Label;
}

class MatchResultView : public EventHandlerComponent {
public:
    // The term of a win count: 1 single game, 2 gammon, 3 backgammon.
    static const char* WinKindTerm(int winCount);

    void Show(const MatchResult& result);
    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

    engine::Handle<ui::Label> winKindText;
    engine::Handle<ui::Label> coinsText;
    engine::Handle<ui::Label> xpText;
    engine::Handle<ui::Label> gemsText;
};
