// Drawing of the emoji faces.
#include "EmojiArt.h"

namespace artgen {

namespace {

// Draws four round faces by painting features over a shared yellow disc and passes each finished
// picture to the save callback under its id. Positions are offsets from the middle of the canvas,
// with y growing downwards. Each face starts from a new canvas, so the blocks do not depend on one
// another.
constexpr float SIZE = 128;
constexpr float MID = SIZE / 2;

PixelCanvas Face()
{
    PixelCanvas c(static_cast<int>(SIZE), static_cast<int>(SIZE));
    c.Circle(MID, MID + 3, 58, Hex(0xB07A10, 0.5f));
    c.Circle(MID, MID, 58, Hex(0xE8A317));
    // Smaller than the disc under it and 3 pixels higher, so the darker rim is 1 pixel wide at the
    // top and 7 at the bottom, which makes the face look lit from above.
    c.Circle(MID, MID - 3, 54, Hex(0xFFD54A));
    return c;
}

void Eyes(PixelCanvas& c, float radius)
{
    const Rgba ink = Hex(0x5A3A12);
    c.Circle(MID - 20, MID - 14, radius, ink);
    c.Circle(MID + 20, MID - 14, radius, ink);
}

} // namespace

void DrawEmojiArt(const SaveArt& save)
{
    const Rgba ink = Hex(0x5A3A12);
    {
        // A smile.
        PixelCanvas c = Face();
        Eyes(c, 7);
        c.Ring(MID, MID + 6, 30, 7, ink);
        c.RoundRect(MID - 40, MID - 30, 80, 42, 0, Hex(0xFFD54A));
        save(c, "Images/emoji/e-01");
    }
    {
        // A laugh: closed eyes and an open mouth.
        PixelCanvas c = Face();
        c.Line(MID - 30, MID - 14, MID - 12, MID - 20, 6, ink);
        c.Line(MID + 12, MID - 20, MID + 30, MID - 14, 6, ink);
        c.Circle(MID, MID + 18, 24, ink);
        // Face-coloured, so it hides the mouth disc down to y = 80 and leaves the lower half open.
        // The tongue has to come after it.
        c.RoundRect(MID - 26, MID - 10, 52, 26, 0, Hex(0xFFD54A));
        c.Circle(MID, MID + 30, 11, Hex(0xE0554A));
        save(c, "Images/emoji/e-02");
    }
    {
        // Surprise.
        PixelCanvas c = Face();
        Eyes(c, 9);
        c.Circle(MID, MID + 24, 13, ink);
        save(c, "Images/emoji/e-03");
    }
    {
        // Cross: brows down and a flat mouth.
        PixelCanvas c = Face();
        c.Circle(MID - 20, MID - 10, 6, ink);
        c.Circle(MID + 20, MID - 10, 6, ink);
        c.Line(MID - 34, MID - 30, MID - 10, MID - 22, 6, ink);
        c.Line(MID + 10, MID - 22, MID + 34, MID - 30, 6, ink);
        c.Line(MID - 20, MID + 26, MID + 20, MID + 26, 7, ink);
        save(c, "Images/emoji/e-04");
    }
}

} // namespace artgen
