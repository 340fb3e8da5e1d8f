// An emoji button of the gameplay screen: pressed, it raises EMOJI_CLICKED with itself, which
// shows the user's bubble and sends the emoji to the opponent.
#pragma once

#include <string>

#include "platform/engine/Component.h"

class ChatEmoji : public engine::Component {
public:
    explicit ChatEmoji(std::string emojiId = {})
        : EmojiId(std::move(emojiId))
    {
    }

    // Bound to the button.
    void Clicked();

    // The emoji's id: the name of its picture under the emoji resources.
    std::string EmojiId;
};
