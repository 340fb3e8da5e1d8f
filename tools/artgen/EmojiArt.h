// The emoji players send each other during a game: round faces drawn at 128 pixels,
// saved under Images/emoji/ by their ids (e-01 to e-04).
#pragma once

#include "BoardArt.h"

namespace artgen {

void DrawEmojiArt(const SaveArt& save);

} // namespace artgen
