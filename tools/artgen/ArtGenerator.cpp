// Draws every picture the game ships (board, checkers, dice faces, buttons,
// panels, widget parts, icons, avatars, flags, the gameplay table and dice
// skins, the splash screen, the placeholder ad video) into <out>/Images/... as
// PNG, and the stake tables' asset bundles with their manifest into <out>/bundles.
// Sliceable pictures get a "<name>.border" file with their 9-slice borders.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BoardArt.h"
#include "BundleArt.h"
#include "EmojiArt.h"
#include "PixelCanvas.h"
#include "StartupArt.h"

namespace fs = std::filesystem;
using artgen::Hex;
using artgen::PixelCanvas;
using artgen::Rgba;

namespace {

// Paints each picture as layered shapes on a fresh PixelCanvas and hands it to Save under a
// slash-separated name. Later shapes cover earlier ones, so the order of calls within a picture is
// part of its look. The routines share this output root, which main sets before the first drawing,
// and a failure count that Save raises and main turns into the exit code. Drawing code outside
// this file gets Save as a callback, while the board bundles take the root itself and answer with
// a bool.
fs::path outRoot;
int failures = 0;

// The name may hold folders, since the parent folder is created on demand, and must come without
// ".png". A picture that cannot be written is counted and the run goes on, but a folder that
// cannot be created throws.
void Save(const PixelCanvas& canvas, const std::string& name)
{
    const fs::path path = outRoot / (name + ".png");
    fs::create_directories(path.parent_path());
    if (!canvas.SavePng(path)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.string().c_str());
        ++failures;
    }
}

// Writes one width for all four sides. The stream creates no folders, so the picture of the same
// name has to go through Save first.
void SaveBorder(const std::string& name, int border)
{
    std::ofstream(outRoot / (name + ".border"))
        << border << ' ' << border << ' ' << border << ' ' << border << '\n';
}

void Board()
{
    constexpr int W = 1040;
    constexpr int H = 880;
    constexpr float FRAME = 36;
    constexpr float BAR = 56;
    PixelCanvas c(W, H);
    c.RoundRect(0, 0, W, H, 24, Hex(0x6B3E1F));
    c.RoundRect(8, 8, W - 16, H - 16, 18, Hex(0x8A5530));
    // What is left after both side frames and the bar is split in two: (1040 - 72 - 56) / 2 = 456,
    // which makes a point 76 wide.
    const float innerW = (W - 2 * FRAME - BAR) / 2;
    const float innerH = H - 2 * FRAME;
    for (int half = 0; half < 2; ++half) {
        const float x0 = FRAME + half * (innerW + BAR);
        c.RoundRect(x0, FRAME, innerW, innerH, 6, Hex(0x1E6B45));
        const float pointW = innerW / 6;
        for (int i = 0; i < 6; ++i) {
            const float px = x0 + i * pointW;
            const Rgba top = (i % 2 == 0) ? Hex(0xC8423A) : Hex(0xF1E3C4);
            const Rgba bottom = (i % 2 == 0) ? Hex(0xF1E3C4) : Hex(0xC8423A);
            // A point covers 42% of the inner height, about 339 of 808 pixels, leaving some 129
            // between facing tips. The 2-pixel insets keep neighbouring bases apart.
            c.Triangle({ px + 2, FRAME }, { px + pointW - 2, FRAME },
                { px + pointW / 2, FRAME + innerH * 0.42f }, top);
            c.Triangle({ px + 2, H - FRAME }, { px + pointW - 2, H - FRAME },
                { px + pointW / 2, H - FRAME - innerH * 0.42f }, bottom);
        }
    }
    c.RoundRect(FRAME + innerW, 0, BAR, H, 6, Hex(0x5A3319));
    Save(c, "Images/board/board");
}

void Checker(const std::string& name, unsigned rim, unsigned face, unsigned shine)
{
    PixelCanvas c(96, 96);
    // The shadow ends at y = 96 and the rim at y = 92, so a dark sliver shows underneath. It has
    // to be drawn first, or it would darken the checker itself.
    c.Circle(48, 50, 46, Hex(0x000000, 0.35f));
    c.Circle(48, 47, 45, Hex(rim));
    c.Circle(48, 47, 37, Hex(face));
    c.Ring(48, 47, 30, 3, Hex(rim, 0.6f));
    c.Circle(38, 36, 9, Hex(shine, 0.35f));
    Save(c, "Images/board/" + name);
}

void Highlights()
{
    PixelCanvas ring(96, 96);
    ring.Ring(48, 48, 47, 8, Hex(0xFFD54A));
    Save(ring, "Images/board/checker_highlight");
    PixelCanvas point(80, 360);
    point.Triangle({ 0, 0 }, { 80, 0 }, { 40, 360 }, Hex(0xFFE27A, 0.45f));
    Save(point, "Images/board/point_highlight");
}

void Dice()
{
    for (int face = 1; face <= 6; ++face) {
        PixelCanvas c(128, 128);
        artgen::DrawDieFace(c, 0, face, { Hex(0xFFFFFF), Hex(0xE4E0D8), Hex(0x22232A) });
        Save(c, "Images/board/dice_" + std::to_string(face));
    }
}

// Fills the whole box with the rim colour, then lays the gradient 4 pixels inside it, so the
// uncovered band is the outline. The border must exceed the radius to keep the round corners out
// of the stretched parts, and stay under half the size to leave a middle: 96 - 2 * 34 = 28 pixels
// for the buttons.
void SlicedBox(const std::string& name, int size, float radius, Rgba top, Rgba bottom, Rgba rim, int border)
{
    PixelCanvas c(size, size);
    c.RoundRect(0, 0, static_cast<float>(size), static_cast<float>(size), radius, rim);
    c.Gradient(4, 4, size - 8.0f, size - 8.0f, radius - 3, top, bottom);
    Save(c, name);
    SaveBorder(name, border);
}

void Widgets()
{
    SlicedBox("Images/ui/button", 96, 30, Hex(0x5CCB5F), Hex(0x2E8B3A), Hex(0x1D5E27), 34);
    SlicedBox("Images/ui/button_orange", 96, 30, Hex(0xFFB347), Hex(0xF07C1B), Hex(0xA84F0C), 34);
    SlicedBox("Images/ui/button_blue", 96, 30, Hex(0x5AA9F0), Hex(0x2A6FC4), Hex(0x1B4A86), 34);
    SlicedBox("Images/ui/button_grey", 96, 30, Hex(0xB8BCC4), Hex(0x80858F), Hex(0x555A63), 34);
    SlicedBox("Images/ui/panel", 128, 36, Hex(0x2C3550, 0.96f), Hex(0x1A2036, 0.96f), Hex(0xD9B45A), 44);
    SlicedBox("Images/ui/panel_light", 128, 36, Hex(0xFFFFFF), Hex(0xECEEF3), Hex(0xC9CDD6), 44);
    SlicedBox("Images/ui/input_field", 64, 16, Hex(0xFFFFFF), Hex(0xF4F5F8), Hex(0x9AA0AC), 20);
    SlicedBox("Images/ui/slider_track", 48, 22, Hex(0x3A4058), Hex(0x4A5170), Hex(0x23273A), 23);
    SlicedBox("Images/ui/slider_fill", 48, 22, Hex(0xFFC54D), Hex(0xF08A1C), Hex(0xA8600C), 23);
    PixelCanvas handle(72, 72);
    handle.Circle(36, 38, 33, Hex(0x000000, 0.3f));
    handle.Circle(36, 35, 32, Hex(0xFFFFFF));
    handle.Ring(36, 35, 32, 3, Hex(0xA8600C));
    Save(handle, "Images/ui/slider_handle");
    // Both states share one canvas size, so swapping them moves just the knob: its centre is 34
    // pixels from the left edge when off and 128 - 94 = 34 from the right edge when on.
    for (const bool on : { true, false }) {
        PixelCanvas t(128, 68);
        t.RoundRect(0, 0, 128, 68, 34, on ? Hex(0x3CB65A) : Hex(0x8B909B));
        t.Circle(on ? 94.0f : 34.0f, 34, 28, Hex(0xFFFFFF));
        Save(t, on ? "Images/ui/toggle_on" : "Images/ui/toggle_off");
    }
    PixelCanvas white(8, 8);
    white.RoundRect(0, 0, 8, 8, 0, Hex(0xFFFFFF));
    Save(white, "Images/ui/white");
    PixelCanvas overlay(8, 8);
    overlay.RoundRect(0, 0, 8, 8, 0, Hex(0x000000, 0.6f));
    Save(overlay, "Images/ui/overlay");
}

void Icon(const std::string& name, const std::function<void(PixelCanvas&)>& draw)
{
    PixelCanvas c(96, 96);
    draw(c);
    Save(c, "Images/icons/" + name);
}

void Icons()
{
    const Rgba ink = Hex(0xFFFFFF);
    Icon("coin", [](PixelCanvas& c) {
        c.Circle(48, 48, 44, Hex(0xC98A12));
        c.Circle(48, 48, 36, Hex(0xFFD24A));
        c.RoundRect(42, 26, 12, 44, 5, Hex(0xC98A12));
    });
    Icon("gem", [](PixelCanvas& c) {
        c.Triangle({ 14, 36 }, { 82, 36 }, { 48, 88 }, Hex(0x2FA8E0));
        c.Triangle({ 26, 14 }, { 70, 14 }, { 82, 36 }, Hex(0x7FD3F7));
        c.Triangle({ 26, 14 }, { 14, 36 }, { 82, 36 }, Hex(0x5CC2EE));
    });
    Icon("gear", [ink](PixelCanvas& c) {
        for (int i = 0; i < 8; ++i) {
            // Eight spokes 45 degrees apart. They reach 40 pixels from the centre and the disc
            // drawn over them 30, so the 10 pixels left sticking out form the teeth.
            const float a = i * 3.14159265f / 4;
            c.Line(48, 48, 48 + 40 * std::cos(a), 48 + 40 * std::sin(a), 14, ink);
        }
        c.Circle(48, 48, 30, ink);
        c.Circle(48, 48, 12, Hex(0x000000, 0.0f));
        c.Ring(48, 48, 14, 6, Hex(0x39405A));
    });
    Icon("close", [ink](PixelCanvas& c) {
        c.Line(20, 20, 76, 76, 14, ink);
        c.Line(76, 20, 20, 76, 14, ink);
    });
    Icon("back", [ink](PixelCanvas& c) {
        c.Line(60, 16, 28, 48, 14, ink);
        c.Line(28, 48, 60, 80, 14, ink);
    });
    Icon("check", [ink](PixelCanvas& c) {
        c.Line(16, 50, 38, 72, 14, ink);
        c.Line(38, 72, 80, 26, 14, ink);
    });
    Icon("plus", [ink](PixelCanvas& c) {
        c.Line(48, 16, 48, 80, 16, ink);
        c.Line(16, 48, 80, 48, 16, ink);
    });
    Icon("mic", [ink](PixelCanvas& c) {
        c.RoundRect(34, 10, 28, 50, 14, ink);
        c.Ring(48, 44, 26, 6, ink);
        c.RoundRect(20, 14, 56, 30, 0, Hex(0, 0.0f));
        c.Line(48, 70, 48, 86, 6, ink);
        c.Line(32, 86, 64, 86, 6, ink);
    });
    Icon("speaker", [ink](PixelCanvas& c) {
        c.RoundRect(14, 36, 20, 24, 3, ink);
        c.Triangle({ 30, 48 }, { 58, 16 }, { 58, 80 }, ink);
        c.Ring(58, 48, 30, 6, ink);
    });
    Icon("star", [](PixelCanvas& c) {
        const Rgba gold = Hex(0xFFC83D);
        c.Triangle({ 48, 6 }, { 62, 86 }, { 34, 86 }, gold);
        c.Triangle({ 6, 36 }, { 90, 36 }, { 48, 66 }, gold);
        c.Triangle({ 48, 60 }, { 18, 88 }, { 30, 40 }, gold);
        c.Triangle({ 48, 60 }, { 78, 88 }, { 66, 40 }, gold);
    });
    Icon("share", [ink](PixelCanvas& c) {
        c.Line(28, 48, 68, 24, 6, ink);
        c.Line(28, 48, 68, 72, 6, ink);
        c.Circle(28, 48, 12, ink);
        c.Circle(68, 24, 12, ink);
        c.Circle(68, 72, 12, ink);
    });
    Icon("copy", [ink](PixelCanvas& c) {
        c.RoundRect(30, 10, 46, 58, 8, ink);
        // A dark sheet 4 pixels larger on each side goes under the front one, so that the two
        // white sheets do not run together.
        c.RoundRect(20, 28, 46, 58, 8, Hex(0x39405A));
        c.RoundRect(24, 32, 38, 50, 6, ink);
    });
    Icon("chat", [ink](PixelCanvas& c) {
        c.RoundRect(10, 14, 76, 54, 18, ink);
        c.Triangle({ 24, 60 }, { 44, 60 }, { 20, 84 }, ink);
    });
    Icon("trophy", [](PixelCanvas& c) {
        const Rgba gold = Hex(0xFFC83D);
        c.RoundRect(26, 10, 44, 40, 16, gold);
        c.Ring(26, 28, 14, 5, gold);
        c.Ring(70, 28, 14, 5, gold);
        c.RoundRect(42, 48, 12, 22, 2, gold);
        c.RoundRect(28, 70, 40, 14, 4, gold);
    });
    Icon("lock", [ink](PixelCanvas& c) {
        // The body, drawn next from y = 40 down, hides the lower half of this ring and leaves the
        // upper half as the shackle.
        c.Ring(48, 38, 22, 8, ink);
        c.RoundRect(20, 40, 56, 46, 8, ink);
    });
    Icon("dot_online", [](PixelCanvas& c) { c.Circle(48, 48, 30, Hex(0x3CD26A)); });
    Icon("dot_offline", [](PixelCanvas& c) { c.Circle(48, 48, 30, Hex(0x8B909B)); });
}

void Avatars()
{
    const unsigned BACKS[] = { 0x5B8DEF, 0xEF7B5B, 0x5BCB8D, 0xC25BEF, 0xEFC45B, 0x5BD5EF, 0xEF5B9A, 0x8D9BA8,
        0x7E5BEF, 0x6FBF4A, 0xE0894A, 0x4A8FE0 };
    const unsigned SKINS[] = { 0xF2D0B1, 0xD9A47E, 0xA86F4C, 0x7A4B2E };
    const unsigned SHIRTS[] = { 0x2E3A59, 0xFFFFFF, 0x8E2B2B, 0x2B6B3F, 0x3F2B6B, 0x6B5B2B };
    for (int i = 0; i < 12; ++i) {
        PixelCanvas c(256, 256);
        c.Circle(128, 128, 127, Hex(BACKS[i]));
        // Remainders by 6 and by 4 repeat together after 12 steps, so no two of the 12 avatars
        // share both shirt and skin; number 11 gets shirt 5 and skin 3. The circle is centred near
        // the bottom edge, so its upper part shows as shoulders.
        c.Circle(128, 250, 96, Hex(SHIRTS[i % 6]));
        c.Circle(128, 108, 56, Hex(SKINS[i % 4]));
        c.Circle(108, 102, 7, Hex(0x22232A));
        c.Circle(148, 102, 7, Hex(0x22232A));
        c.Line(110, 132, 146, 132, 6, Hex(0x8A3B3B));
        char name[32];
        std::snprintf(name, sizeof name, "Images/avatar/avatar_%02d", i);
        Save(c, name);
    }
}

void Flags()
{
    const char* CODES[] = { "US", "GB", "DE", "FR", "IT", "ES", "RO", "TR", "IR", "IL", "SA", "AE", "EG",
        "IQ", "GR", "RU", "UA", "PL", "NL", "BE", "PT", "BR", "AR", "MX", "CA", "AU", "IN", "CN", "JP", "KR",
        "SE", "NO", "AT", "CH", "CY", "LB", "JO", "AZ", "GE", "AM" };
    for (const char* code : CODES) {
        // A stand-in flag per code: three stripes in colours taken from the code.
        unsigned seed = static_cast<unsigned>(code[0]) * 131u + static_cast<unsigned>(code[1]) * 7919u;
        PixelCanvas c(128, 96);
        // Read before the seed is stepped. Both multipliers are odd, so this bit is the parity of
        // the two letters' sum: "US" is 85 + 83, even, and gets horizontal stripes; "GB" is 71 +
        // 66, odd, and gets vertical ones.
        const bool vertical = (seed & 1u) != 0;
        for (int stripe = 0; stripe < 3; ++stripe) {
            // A linear congruential step. Unsigned overflow wraps by definition, so a code gives
            // the same colours on each run. The colour leaves out the low 8 bits, which are the
            // least random in such a generator.
            seed = seed * 1103515245u + 12345u;
            const Rgba color = Hex((seed >> 8) & 0xFFFFFFu);
            if (vertical) {
                // One pixel wider than a third of the picture, so that the next stripe overlaps
                // this one and no seam shows.
                c.RoundRect(stripe * 128 / 3.0f, 0, 128 / 3.0f + 1, 96, 0, color);
            } else {
                c.RoundRect(0, stripe * 32.0f, 128, 33, 0, color);
            }
        }
        Save(c, std::string("Images/flags/flags_iso/128/") + code);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Exit codes: 2 for wrong arguments, 1 when something could not be written, 0 otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen <output folder>\n");
        return 2;
    }
    outRoot = argv[1];
    Board();
    Checker("checker_white", 0xBFB6A2, 0xF5EFE2, 0xFFFFFF);
    Checker("checker_black", 0x111217, 0x34363F, 0xFFFFFF);
    Highlights();
    Dice();
    Widgets();
    Icons();
    Avatars();
    Flags();
    artgen::DrawBoardArt(Save);
    artgen::DrawEmojiArt(Save);
    artgen::DrawSplashArt(Save);
    artgen::DrawAdClip(Save);
    // This call gives up at its first failed file, so it adds one failure at most, whereas the
    // pictures above are counted one by one.
    if (!artgen::WriteBoardBundles(outRoot)) {
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
