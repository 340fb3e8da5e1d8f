// Drawing of the gameplay table and its pieces.
#include "BoardArt.h"

#include <array>
#include <vector>

namespace artgen {

namespace {

// The table's layout in pixels, matching the board scene (100 pixels a world unit).
constexpr float W = 1080;
// The widths have to add up to W: a frame of 22, six points of 72, the bar of 64, six more points,
// a gap of 18, a tray of 90 and the other frame of 22 make 1080. In height, two facing points of
// 530 inside 1320 - 44 = 1276 leave 216 between their tips.
constexpr float H = 1320;
constexpr float FRAME = 22;
constexpr float POINT = 72;
constexpr float BAR = 64;
constexpr float LENGTH = 530;
constexpr float TRAY_X = FRAME + 12 * POINT + BAR + 18;
constexpr float TRAY_W = 90;
constexpr float TRAY_H = 600;

// Takes columns 0 to 11, left to right. From column 6 on, the first six points and the bar are
// added: column 5 starts at 22 + 360 = 382, column 6 at 22 + 432 + 64 = 518.
float ColumnLeft(int column)
{
    return FRAME + POINT * static_cast<float>(column % 6) + (column >= 6 ? 6 * POINT + BAR : 0);
}

} // namespace

PixelCanvas DrawTable(const TableColours& colours)
{
    PixelCanvas c(static_cast<int>(W), static_cast<int>(H));
    c.RoundRect(0, 0, W, H, 26, Hex(colours.frameOuter));
    c.RoundRect(6, 6, W - 12, H - 12, 22, Hex(colours.frameRim));
    c.Gradient(10, 10, W - 20, H - 20, 20, Hex(colours.frameTop), Hex(colours.frameBottom));
    for (int half = 0; half < 2; ++half) {
        const float x0 = ColumnLeft(half * 6);
        c.RoundRect(x0, FRAME, 6 * POINT, H - 2 * FRAME, 6, Hex(colours.feltEdge));
        c.Gradient(x0 + 2, FRAME + 2, 6 * POINT - 4, H - 2 * FRAME - 4, 6, Hex(colours.feltTop),
            Hex(colours.feltBottom));
    }
    // Starts where column 5 ends, at x = 454, and fills the 64 pixels up to column 6. It also
    // crosses the frame at top and bottom, so it has to be drawn after the frame.
    c.RoundRect(ColumnLeft(5) + POINT, 0, BAR, H, 8, Hex(colours.barEdge));
    c.Gradient(
        ColumnLeft(5) + POINT + 6, 6, BAR - 12, H - 12, 6, Hex(colours.barTop), Hex(colours.barBottom));
    for (int column = 0; column < 12; ++column) {
        const float x = ColumnLeft(column);
        const Rgba first = Hex(colours.pointA);
        const Rgba second = Hex(colours.pointB);
        const bool even = column % 2 == 0;
        // Column 0 has pointA at the top and pointB at the bottom, column 1 the reverse, so
        // colours differ both between neighbours and across the table. The 3-pixel insets leave 6
        // pixels of felt between two bases.
        c.Triangle({ x + 3, FRAME }, { x + POINT - 3, FRAME }, { x + POINT / 2, FRAME + LENGTH },
            even ? first : second);
        c.Triangle({ x + 3, H - FRAME }, { x + POINT - 3, H - FRAME }, { x + POINT / 2, H - FRAME - LENGTH },
            even ? second : first);
    }
    // One tray at each end of the inner area, at y = 22 and at y = 1320 - 22 - 600 = 698.
    for (const float y : { FRAME, H - FRAME - TRAY_H }) {
        c.RoundRect(TRAY_X, y, TRAY_W, TRAY_H, 10, Hex(colours.barEdge));
        c.Gradient(
            TRAY_X + 4, y + 4, TRAY_W - 8, TRAY_H - 8, 8, Hex(colours.trayTop), Hex(colours.trayBottom));
    }
    return c;
}

PixelCanvas DrawPiece(unsigned rim, unsigned face, unsigned shine)
{
    PixelCanvas c(80, 80);
    c.Circle(40, 42, 39, Hex(0x000000, 0.4f));
    c.Circle(40, 39, 38, Hex(rim));
    c.Circle(40, 39, 31, Hex(face));
    c.Ring(40, 39, 25, 2.5f, Hex(rim, 0.65f));
    c.Ring(40, 39, 15, 2, Hex(rim, 0.4f));
    c.Circle(31, 29, 8, Hex(shine, 0.3f));
    return c;
}

PixelCanvas DrawEdge(unsigned light, unsigned dark, bool lightOnTop)
{
    PixelCanvas c(80, 32);
    c.RoundRect(0, 0, 80, 32, 8, Hex(dark));
    // The light direction swaps the gradient's ends and moves the highlight line below from y = 9
    // to y = 23, its mirror image about the middle of the 32-pixel height.
    c.Gradient(2, 2, 76, 28, 7, Hex(lightOnTop ? light : dark), Hex(lightOnTop ? dark : light));
    c.Line(8, lightOnTop ? 9.0f : 23.0f, 72, lightOnTop ? 9.0f : 23.0f, 2, Hex(0xFFFFFF, 0.25f));
    return c;
}

namespace {

void Glows(const SaveArt& save)
{
    // Both glow canvases take their size from the table's own constants, so they still cover a
    // point or a tray exactly when the layout changes.
    PixelCanvas point(static_cast<int>(POINT), static_cast<int>(LENGTH));
    // Points up from the bottom edge, brightest at its base.
    point.Triangle({ 0, LENGTH }, { POINT, LENGTH }, { POINT / 2, 0 }, Hex(0xFFE27A, 0.3f));
    point.Triangle(
        { 10, LENGTH }, { POINT - 10, LENGTH }, { POINT / 2, LENGTH * 0.35f }, Hex(0xFFE27A, 0.35f));
    point.RoundRect(4, LENGTH - 14, POINT - 8, 10, 5, Hex(0xFFF3B0, 0.8f));
    save(point, "Images/board/point_glow");
    PixelCanvas tray(static_cast<int>(TRAY_W), static_cast<int>(TRAY_H));
    tray.RoundRect(0, 0, TRAY_W, TRAY_H, 10, Hex(0xFFE27A, 0.3f));
    tray.RoundRect(6, 6, TRAY_W - 12, TRAY_H - 12, 8, Hex(0xFFE27A, 0.2f));
    save(tray, "Images/board/tray_glow");
}

void DiceParts(const SaveArt& save)
{
    PixelCanvas ring(96, 96);
    ring.Ring(48, 48, 46, 5, Hex(0xFFD54A));
    ring.Ring(48, 48, 41, 2, Hex(0xFFF3B0, 0.7f));
    save(ring, "Images/board/dice_ring");
    PixelCanvas shadow(96, 96);
    // Two translucent discs imitate a soft edge: the band between radius 36 and 44 gets one layer,
    // the middle gets both.
    shadow.Circle(48, 48, 44, Hex(0x000000, 0.18f));
    shadow.Circle(48, 48, 36, Hex(0x000000, 0.22f));
    save(shadow, "Images/board/dice_shadow");
    struct Skin {
        const char* id;
        DieColours colours;
    };
    const std::array<Skin, 4> SKINS{ {
        { "d-01", { Hex(0xFFFFFF), Hex(0xE4E0D8), Hex(0x22232A) } },
        { "d-02", { Hex(0xE84A3C), Hex(0xA8231A), Hex(0xFFFFFF) } },
        { "d-03", { Hex(0x5AA9F0), Hex(0x2A6FC4), Hex(0xFFFFFF) } },
        { "d-04", { Hex(0x3A3C46), Hex(0x15161B), Hex(0xFFD54A) } },
    } };
    for (const Skin& skin : SKINS) {
        // Face n starts at (n - 1) * 128, so face 5 starts at x = 512. A die keeps 4 pixels clear
        // at each side of its cell, so neighbours in the strip do not touch.
        PixelCanvas strip(6 * 128, 128);
        for (int face = 1; face <= 6; ++face) {
            DrawDieFace(strip, static_cast<float>((face - 1) * 128), face, skin.colours);
        }
        save(strip, std::string("Images/dice_textures/") + skin.id + "/texture");
        PixelCanvas icon(128, 128);
        DrawDieFace(icon, 0, 5, skin.colours);
        save(icon, std::string("Images/dice/") + skin.id);
    }
}

} // namespace

// The face must be 1 to 6, since it indexes the pip table without a check. The drawing spans 128
// pixels from x0, which lets the same code fill a single picture or one cell of a strip.
void DrawDieFace(PixelCanvas& c, float x0, int face, const DieColours& colours)
{
    // Pip positions on a 3 x 3 grid for each face.
    static const std::vector<std::vector<int>> PIPS{ { 4 }, { 0, 8 }, { 0, 4, 8 }, { 0, 2, 6, 8 },
        { 0, 2, 4, 6, 8 }, { 0, 2, 3, 5, 6, 8 } };
    c.RoundRect(x0 + 4, 8, 120, 118, 22, Hex(0x000000, 0.3f));
    c.RoundRect(x0 + 4, 4, 120, 118, 22, colours.top);
    c.Gradient(x0 + 8, 8, 112, 110, 18, colours.top, colours.bottom);
    for (const int cell : PIPS[static_cast<std::size_t>(face - 1)]) {
        // Cells count row by row from the top left, so the remainder is the column and the
        // quotient the row. Cell 6 lands at x0 + 32, 31 + 2 * 32 = 95; the middle cell 4 lands at
        // x0 + 64, 63, the centre of the body.
        const float x = x0 + 32 + static_cast<float>(cell % 3) * 32;
        const float y = 31 + static_cast<float>(cell / 3) * 32;
        c.Circle(x, y, 11, colours.pip);
    }
}

void DrawBoardArt(const SaveArt& save)
{
    save(DrawTable(TableColours{}), "Images/board/table");
    save(DrawPiece(0xBFB6A2, 0xF5EFE2, 0xFFFFFF), "Images/board/piece_white");
    save(DrawPiece(0x0C0D11, 0x34363F, 0xFFFFFF), "Images/board/piece_black");
    save(DrawEdge(0xF5EFE2, 0xBFB6A2, true), "Images/board/piece_white_top");
    save(DrawEdge(0xF5EFE2, 0xBFB6A2, false), "Images/board/piece_white_bottom");
    save(DrawEdge(0x4A4C57, 0x111217, true), "Images/board/piece_black_top");
    save(DrawEdge(0x4A4C57, 0x111217, false), "Images/board/piece_black_bottom");
    Glows(save);
    DiceParts(save);
}

} // namespace artgen
