// The lobby's art: the felt background, the board cards and the glow of their
// lights, the fallback board picture, the rating stars, the page arrow and the
// info and cup icons.
#pragma once

#include <functional>
#include <string>

#include "BoardArt.h"

namespace artgen {

using SaveBorder = std::function<void(const std::string& name, int border)>;

void DrawLobbyArt(const SaveArt& save, const SaveBorder& saveBorder);

} // namespace artgen
