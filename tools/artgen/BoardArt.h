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

// A table's colours; the defaults are the built-in table's. The stake tables'
// bundles draw the same table in each board's own colours.
struct TableColours {
    unsigned frameOuter = 0x4A2A14;
    unsigned frameRim = 0x7A4826;
    unsigned frameTop = 0x8C5630;
    unsigned frameBottom = 0x6B3E1F;
    unsigned feltEdge = 0x124A30;
    unsigned feltTop = 0x1F7049;
    unsigned feltBottom = 0x175C3B;
    unsigned barEdge = 0x3E220F;
    unsigned barTop = 0x5A3319;
    unsigned barBottom = 0x4A2A14;
    unsigned pointA = 0xC8423A;
    unsigned pointB = 0xF1E3C4;
    unsigned trayTop = 0x2A5A3F;
    unsigned trayBottom = 0x1C4530;
};

// The portrait table (1080 x 1320, laid out as the board scene places its points).
PixelCanvas DrawTable(const TableColours& colours);
// An 80-pixel checker, and one seen edge-on in the tray (lit from above or below).
PixelCanvas DrawPiece(unsigned rim, unsigned face, unsigned shine);
PixelCanvas DrawEdge(unsigned light, unsigned dark, bool lightOnTop);

// One 128-pixel die face at x0 on the canvas.
void DrawDieFace(PixelCanvas& canvas, float x0, int face, const DieColours& colours);
void DrawBoardArt(const SaveArt& save);

} // namespace artgen
