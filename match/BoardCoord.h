// Marks a point object of the board with its number in the user's numbering (1 to 24), so that
// the stacks can be made from the objects that carry one.
#pragma once

#include "platform/engine/Component.h"

class BoardCoord : public engine::Component {
public:
    enum class Type { Home = 0 };

    BoardCoord() = default;
    explicit BoardCoord(int homeNumber)
        : homeNumber(homeNumber)
    {
    }

    Type type = Type::Home;
    int homeNumber = 0;
};
