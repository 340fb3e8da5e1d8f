// The board-info popup: the board's name, picture, highest win, highest
// double, seconds per move and for the whole game.
#pragma once

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"

namespace ui {
class Image;
class Label;
} // namespace ui

class TableInfo : public EventHandlerComponent {
public:
    engine::Handle<ui::Label> title;
    engine::Handle<ui::Label> maxWin;
    engine::Handle<ui::Label> maxDouble;
    engine::Handle<ui::Label> moveTime;
    engine::Handle<ui::Label> globalTime;
    engine::Handle<ui::Image> boardImage;

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;
};
