// The start-up's pictures: the splash screen's backdrop and emblem, the icons
// of its dialogs, and the frames of the placeholder video the stand-in ad
// network plays.
#pragma once

#include "BoardArt.h"

namespace artgen {

// Images/splash/background, Images/splash/emblem, Images/icons/no_connection,
// Images/icons/update, Images/icons/globe.
void DrawSplashArt(const SaveArt& save);
// Images/ads/clip_00 to clip_<AD_CLIP_FRAMES - 1>, a looping clip of two dice
// tumbling over a table.
inline constexpr int AD_CLIP_FRAMES = 12;
void DrawAdClip(const SaveArt& save);

} // namespace artgen
