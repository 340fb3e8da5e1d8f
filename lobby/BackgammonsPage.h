// One lobby page: its number from 0 and its five boards in catalogue order.
#pragma once

#include <memory>
#include <vector>

namespace DatabaseEntities {
class Board;
}

struct BackgammonsPage {
    static constexpr std::size_t SIZE = 5;

    int index = 0;
    std::vector<std::shared_ptr<DatabaseEntities::Board>> boards;
};
