// Drawing the lobby's pictures.
#include "LobbyArt.h"

#include <cmath>

namespace artgen {
namespace {

// Draws the lobby's background, stretchable frames, board icon, rating strips and small icons, and
// passes each finished canvas to the save callback. Pictures that are to be stretched are also
// reported to a second callback with their border width, after the picture itself is saved. The
// drawing functions share no state, so they can run in any order.
constexpr float PI = 3.14159265f;

void Star(PixelCanvas& c, float cx, float cy, float outer, Rgba colour)
{
    const float inner = outer * 0.42f;
    std::array<float, 2> points[10];
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, alternating between the outer and inner radius. The start
        // at -90 degrees puts the first tip straight up, because y grows downwards.
        const float a = -PI / 2 + static_cast<float>(i) * PI / 5;
        const float r = i % 2 == 0 ? outer : inner;
        points[i] = { cx + r * std::cos(a), cy + r * std::sin(a) };
    }
    for (int i = 0; i < 10; ++i) {
        // A fan from the centre fills the star although its outline is concave; the remainder
        // joins corner 9 back to corner 0.
        c.Triangle({ cx, cy }, points[i], points[(i + 1) % 10], colour);
    }
}

void Background(const SaveArt& save)
{
    PixelCanvas c(540, 960);
    c.Gradient(0, 0, 540, 960, 0, Hex(0x17324A), Hex(0x0B1422));
    // A faint diamond pattern, as on a card table's cloth.
    for (int row = 0; row < 17; ++row) {
        for (int col = 0; col < 10; ++col) {
            // Odd rows shift by half a step of 60, which staggers the diamonds. Some cross the
            // picture's edge, so the pattern has no margin.
            const float x = static_cast<float>(col) * 60 + (row % 2 == 0 ? 0 : 30);
            const float y = static_cast<float>(row) * 60;
            c.Triangle({ x, y - 12 }, { x + 12, y }, { x, y + 12 }, Hex(0xFFFFFF, 0.025f));
            c.Triangle({ x, y - 12 }, { x - 12, y }, { x, y + 12 }, Hex(0xFFFFFF, 0.025f));
        }
    }
    save(c, "Images/lobby/background");
}

void Card(const SaveArt& save, const SaveBorder& saveBorder)
{
    PixelCanvas c(160, 160);
    c.RoundRect(0, 0, 160, 160, 34, Hex(0x6B3E1F));
    c.RoundRect(6, 6, 148, 148, 29, Hex(0xA5713F));
    c.Gradient(12, 12, 136, 136, 24, Hex(0x2A4F3E), Hex(0x173326));
    save(c, "Images/lobby/card");
    saveBorder("Images/lobby/card", 48);

    PixelCanvas glow(160, 160);
    for (int i = 0; i < 12; ++i) {
        const float inset = static_cast<float>(i) * 2.0f;
        // Each layer lies 2 pixels further in, so the translucent layers add up and the glow
        // brightens inwards. The radius shrinks with the inset, from 40 to 18, to keep the corners
        // concentric. The last layer, at inset 22, matches the bright core drawn next.
        glow.RoundRect(inset, inset, 160 - 2 * inset, 160 - 2 * inset, 40 - inset, Hex(0xFFD36B, 0.16f));
    }
    glow.RoundRect(22, 22, 116, 116, 20, Hex(0xFFE29A, 0.9f));
    save(glow, "Images/lobby/light");
    // The border of 52 clears the outer radius of 40 and leaves 160 - 104 = 56 pixels to stretch.
    saveBorder("Images/lobby/light", 52);

    PixelCanvas badge(96, 96);
    badge.RoundRect(0, 0, 96, 96, 30, Hex(0x000000, 0.55f));
    save(badge, "Images/lobby/badge");
    saveBorder("Images/lobby/badge", 34);
}

void BoardIcon(const SaveArt& save)
{
    PixelCanvas c(200, 200);
    c.RoundRect(4, 4, 192, 192, 26, Hex(0x6B3E1F));
    c.RoundRect(16, 16, 168, 168, 14, Hex(0x1E6B45));
    c.RoundRect(94, 16, 12, 168, 0, Hex(0x6B3E1F));
    for (int i = 0; i < 6; ++i) {
        const float left = i < 3 ? 18.0f + static_cast<float>(i) * 25.0f : 108.0f + static_cast<float>(i - 3) * 25.0f;
        const Rgba colour = i % 2 == 0 ? Hex(0xC8423A) : Hex(0xF1E3C4);
        c.Triangle({ left, 18 }, { left + 24, 18 }, { left + 12, 92 }, colour);
        c.Triangle({ left, 182 }, { left + 24, 182 }, { left + 12, 108 }, i % 2 == 0 ? Hex(0xF1E3C4) : Hex(0xC8423A));
    }
    // The checkers stand on points: x = 55 is the middle of the bottom point starting at 43, and x
    // = 145 that of the top point starting at 133.
    c.Circle(55, 158, 13, Hex(0xF5EFE2));
    c.Circle(145, 42, 13, Hex(0x222329));
    save(c, "Images/lobby/board_icon");
}

void Stars(const SaveArt& save)
{
    for (const bool full : { false, true }) {
        PixelCanvas c(600, 120);
        for (int i = 0; i < 5; ++i) {
            // Centres run from 60 to 540 in steps of 120. Both strips use the same positions, so a
            // full one laid over an empty one lines up star by star.
            Star(c, 60.0f + static_cast<float>(i) * 120.0f, 64, 54, full ? Hex(0xFFC83D) : Hex(0x4A5170));
        }
        save(c, full ? "Images/lobby/stars_full" : "Images/lobby/stars_empty");
    }
}

void Icons(const SaveArt& save)
{
    PixelCanvas arrow(96, 96);
    arrow.Circle(48, 48, 46, Hex(0xF08A1C));
    arrow.Line(38, 24, 62, 48, 12, Hex(0xFFFFFF));
    arrow.Line(62, 48, 38, 72, 12, Hex(0xFFFFFF));
    save(arrow, "Images/lobby/arrow");

    PixelCanvas info(96, 96);
    info.Circle(48, 48, 44, Hex(0x2A6FC4));
    info.Circle(48, 27, 8, Hex(0xFFFFFF));
    info.RoundRect(41, 42, 14, 34, 5, Hex(0xFFFFFF));
    save(info, "Images/icons/info");

    PixelCanvas cup(96, 96);
    cup.RoundRect(24, 10, 48, 42, 18, Hex(0xFFFFFF));
    // The handles are centred on the cup's sides, x = 24 and x = 72; their inner halves merge with
    // the cup, which has the same colour.
    cup.Ring(24, 28, 14, 5, Hex(0xFFFFFF));
    cup.Ring(72, 28, 14, 5, Hex(0xFFFFFF));
    cup.RoundRect(42, 50, 12, 20, 2, Hex(0xFFFFFF));
    cup.RoundRect(28, 70, 40, 14, 4, Hex(0xFFFFFF));
    save(cup, "Images/lobby/cup");

    PixelCanvas person(96, 96);
    person.Circle(48, 32, 20, Hex(0xFFFFFF));
    person.RoundRect(18, 56, 60, 34, 16, Hex(0xFFFFFF));
    save(person, "Images/icons/profile");
}

} // namespace

void DrawLobbyArt(const SaveArt& save, const SaveBorder& saveBorder)
{
    Background(save);
    Card(save, saveBorder);
    BoardIcon(save);
    Stars(save);
    Icons(save);
}

} // namespace artgen
