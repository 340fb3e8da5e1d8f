// Drawing of the splash screen and the placeholder video.
#include "StartupArt.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace artgen {
namespace {

// Paints the start-up pictures from a few shared parts and passes each finished canvas, with its
// path name, to the save callback. Table, Checker and TurnedDie draw onto a canvas that the caller
// owns, so the splash pictures and the clip frames share one look. Within a picture the calls run
// from back to front, as later shapes cover earlier ones. The drawing uses no random numbers or
// stored state, so each picture depends only on the constants here.
constexpr float PI = 3.14159265f;

// A die face turned by angle around its centre: the body as two triangles over
// a shadow, and the pips on the turned grid.
void TurnedDie(PixelCanvas& c, float cx, float cy, float side, float angle, int face)
{
    // Cells of a 3 x 3 grid, numbered row by row from 0 at the top left to 8 at the bottom right.
    // The list is indexed by face - 1, so face must be 1 to 6.
    static const std::vector<std::vector<int>> PIPS{ { 4 }, { 0, 8 }, { 0, 4, 8 }, { 0, 2, 6, 8 },
        { 0, 2, 4, 6, 8 }, { 0, 2, 3, 5, 6, 8 } };
    const float cosA = std::cos(angle);
    const float sinA = std::sin(angle);
    // Maps a point of the unturned die, measured from its centre, to the canvas. As y grows
    // downwards, a positive angle turns the die clockwise.
    const auto at = [&](float u, float v) -> std::array<float, 2> {
        return { cx + u * cosA - v * sinA, cy + u * sinA + v * cosA };
    };
    const float h = side / 2;
    // The first pass draws the shadow and the second the body over it. The offset is added after
    // turning, so the shadow falls straight down whatever the angle.
    for (const auto& [offset, colour] :
        { std::pair{ side * 0.08f, Hex(0x000000, 0.3f) }, std::pair{ 0.0f, Hex(0xFAF7EF) } }) {
        auto a = at(-h, -h);
        auto b = at(h, -h);
        auto d = at(h, h);
        auto e = at(-h, h);
        for (auto* p : { &a, &b, &d, &e }) {
            (*p)[1] += offset;
        }
        c.ConvexPolygon({ a, b, d, e }, colour);
    }
    for (const int cell : PIPS[static_cast<std::size_t>(face - 1)]) {
        // Cell 2 has column 2 and row 0, so it becomes (+1, -1) steps, the upper right. On a die
        // with side 150 one step is 40.5 pixels.
        const auto p = at((static_cast<float>(cell % 3) - 1) * side * 0.27f,
            (static_cast<float>(cell / 3) - 1) * side * 0.27f);
        c.Circle(p[0], p[1], side * 0.085f, Hex(0x22232A));
    }
}

void Checker(PixelCanvas& c, float cx, float cy, float r, bool white)
{
    // Layered from the bottom up: a shadow shifted down, the rim, the smaller face, a thin groove
    // and a highlight at the upper left. The sizes all scale with r.
    c.Circle(cx, cy + r * 0.08f, r, Hex(0x000000, 0.35f));
    c.Circle(cx, cy, r, Hex(white ? 0xBFB6A2 : 0x0C0D11));
    c.Circle(cx, cy, r * 0.8f, Hex(white ? 0xF5EFE2 : 0x34363F));
    c.Ring(cx, cy, r * 0.62f, r * 0.06f, Hex(white ? 0xBFB6A2 : 0x0C0D11, 0.6f));
    c.Circle(cx - r * 0.3f, cy - r * 0.3f, r * 0.2f, Hex(0xFFFFFF, 0.3f));
}

// Felt with the long points of a table fading into it.
void Table(PixelCanvas& c, float w, float h, float pointLength, float alpha)
{
    // The felt goes first because it is opaque and covers the canvas.
    c.Gradient(0, 0, w, h, 0, Hex(0x1E6B47), Hex(0x0B2A1C));
    const float pointW = w / 6;
    for (int i = 0; i < 6; ++i) {
        const float x = i * pointW;
        const unsigned colour = i % 2 == 0 ? 0xC8423A : 0xF1E3C4;
        // The inset of 4 on both sides leaves a gap of 8 between neighbouring bases. At width 1080
        // each point has 180 pixels and a base of 172.
        c.Triangle({ x + 4, 0 }, { x + pointW - 4, 0 }, { x + pointW / 2, pointLength }, Hex(colour, alpha));
        c.Triangle(
            { x + 4, h }, { x + pointW - 4, h }, { x + pointW / 2, h - pointLength }, Hex(colour, alpha));
    }
}

void Background(const SaveArt& save)
{
    constexpr float W = 1080;
    constexpr float H = 1920;
    PixelCanvas c(static_cast<int>(W), static_cast<int>(H));
    Table(c, W, H, 720, 0.12f);
    // A soft lamp light over the middle of the table, brightest where the emblem sits.
    constexpr int GLOW_STEPS = 16;
    for (int i = 0; i < GLOW_STEPS; ++i) {
        // The discs shrink from radius 760 to 220 and overlap, so their faint alpha adds up
        // towards the middle. Where all 16 lie on top of each other the light reaches about 18 per
        // cent, since 1 - 0.988^16 is about 0.18.
        c.Circle(W / 2, H * 0.34f, 760.0f - static_cast<float>(i) * 36.0f, Hex(0xFFF3B0, 0.012f));
    }
    // The rails along the top and bottom come after the glow, which would otherwise tint the top
    // one.
    for (const float y : { 0.0f, H - 26 }) {
        c.Gradient(0, y, W, 26, 0, Hex(0x8C5630), Hex(0x4A2A14));
    }
    save(c, "Images/splash/background");
}

void Emblem(const SaveArt& save)
{
    PixelCanvas c(600, 600);
    c.Circle(300, 312, 276, Hex(0x000000, 0.35f));
    c.Circle(300, 300, 276, Hex(0xA8741C));
    c.Circle(300, 300, 262, Hex(0xE6C04A));
    // A corner radius of half the side turns this square into a disc of radius 248 around (300,
    // 300), so the gradient fills the inside of the gold rim.
    c.Gradient(52, 52, 496, 496, 248, Hex(0x6B3E1F), Hex(0x3E220F));
    c.Ring(300, 300, 230, 6, Hex(0xE6C04A, 0.8f));
    for (int i = 0; i < 12; ++i) {
        // Twelve studs, 30 degrees apart.
        const float a = static_cast<float>(i) * PI / 6;
        c.Circle(300 + 244 * std::cos(a), 300 + 244 * std::sin(a), 6, Hex(0xFFF3B0));
    }
    Checker(c, 210, 410, 62, false);
    Checker(c, 390, 410, 62, true);
    TurnedDie(c, 228, 230, 150, -0.3f, 6);
    // Drawn second, this die covers the corner of the first where the two overlap.
    TurnedDie(c, 372, 236, 150, 0.35f, 5);
    save(c, "Images/splash/emblem");
}

void DialogIcons(const SaveArt& save)
{
    const Rgba ink = Hex(0xFFFFFF);
    PixelCanvas noConnection(96, 96);
    for (int i = 0; i < 3; ++i) {
        const float r = 18.0f + static_cast<float>(i) * 16.0f;
        for (int step = 0; step <= 24; ++step) {
            // The angles run from 1.15 to 1.85 pi, where the sine is negative, so the arcs open
            // upwards from the dot. On the widest arc the dots lie about 4.6 pixels apart and are
            // 7.2 wide, so they merge into a line.
            const float a = PI * (1.15f + 0.7f * static_cast<float>(step) / 24);
            noConnection.Circle(48 + r * std::cos(a), 80 + r * std::sin(a), 3.6f, ink);
        }
    }
    noConnection.Circle(48, 80, 7, ink);
    noConnection.Line(16, 14, 82, 88, 9, Hex(0xFF6A5A));
    save(noConnection, "Images/icons/no_connection");

    PixelCanvas update(96, 96);
    update.Ring(48, 48, 38, 9, ink);
    update.RoundRect(40, 20, 16, 38, 4, ink);
    update.Triangle({ 26, 52 }, { 70, 52 }, { 48, 76 }, ink);
    save(update, "Images/icons/update");

    PixelCanvas globe(96, 96);
    globe.Ring(48, 48, 40, 6, ink);
    globe.Line(48, 10, 48, 86, 5, ink);
    globe.Line(10, 48, 86, 48, 5, ink);
    globe.Ring(48, 48, 22, 5, ink);
    globe.RoundRect(10, 26, 76, 5, 2, ink);
    globe.RoundRect(10, 66, 76, 5, 2, ink);
    save(globe, "Images/icons/globe");

    PixelCanvas blocked(96, 96);
    blocked.Ring(48, 48, 38, 9, Hex(0xFF6A5A));
    blocked.Line(22, 74, 74, 22, 9, Hex(0xFF6A5A));
    save(blocked, "Images/icons/blocked");
}

} // namespace

void DrawSplashArt(const SaveArt& save)
{
    Background(save);
    Emblem(save);
    DialogIcons(save);
}

void DrawAdClip(const SaveArt& save)
{
    constexpr float W = 360;
    constexpr float H = 640;
    for (int frame = 0; frame < AD_CLIP_FRAMES; ++frame) {
        // t stops short of 1, because a frame at t = 1 would repeat frame 0 and make the loop
        // stutter.
        const float t = static_cast<float>(frame) / AD_CLIP_FRAMES;
        PixelCanvas c(static_cast<int>(W), static_cast<int>(H));
        Table(c, W, H, 250, 0.85f);
        c.RoundRect(0, H / 2 - 36, W, 72, 0, Hex(0x000000, 0.25f));
        // Two dice tumble across and bounce once per loop.
        const float bounce = std::abs(std::sin(t * PI * 2));
        // Position and angle are periodic in t, so the last frame leads back into the first. At
        // frame 3, t is 0.25: the die is 40 pixels to the right, 90 up and a quarter turn round.
        // The faces repeat after six frames, so the frame count must stay a multiple of 6 for them
        // to wrap too.
        TurnedDie(c, 90 + 40 * std::sin(t * PI * 2), H / 2 - 40 - 90 * bounce, 84, t * PI * 2, 1 + frame % 6);
        TurnedDie(c, 270 - 40 * std::sin(t * PI * 2), H / 2 - 20 - 70 * bounce, 84, -t * PI * 2 + 0.6f,
            1 + (frame + 3) % 6);
        // A stack of checkers that grows and empties over the loop.
        const int stack = 1 + frame % 6;
        for (int i = 0; i < stack; ++i) {
            Checker(c, 60, H - 80 - static_cast<float>(i) * 34, 24, true);
            // This stack grows down from the top while the other grows up from the bottom. Steps
            // of 34 are less than the 48 pixel diameter, so the checkers overlap.
            Checker(c, 300, 80 + static_cast<float>(i) * 34, 24, false);
        }
        char name[32];
        std::snprintf(name, sizeof name, "Images/ads/clip_%02d", frame);
        save(c, name);
    }
}

} // namespace artgen
