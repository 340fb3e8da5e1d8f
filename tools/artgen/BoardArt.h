// The gameplay table's art: the portrait table, the checkers and their borne-off edges, the
// target glows, and the dice with their skins (a strip of six faces per skin, and its icon).
#pragma once

#include <functional>
#include <string>

#include "PixelCanvas.h"

namespace artgen {

using SaveArt = std::function<void(const PixelCanvas& canvas, const std::string& name)>;

struct DieColours {
    Rgba top;
    Rgba bottom;
    Rgba pip;
};

// One 128-pixel die face at x0 on the canvas.
void DrawDieFace(PixelCanvas& canvas, float x0, int face, const DieColours& colours);
void DrawBoardArt(const SaveArt& save);

} // namespace artgen
