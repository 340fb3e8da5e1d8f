// The emoji button's press.
#include "match/ChatEmoji.h"

#include "core/Events.h"

void ChatEmoji::Clicked()
{
    Events::ariseHandlers<Events::EMOJI_CLICKED>(this, this);
}
