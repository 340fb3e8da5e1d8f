// Shape rasterising with supersampled coverage and PNG output through SDL_image.
#include "PixelCanvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {
// Turns shapes given in float coordinates into blended pixels. Each shape method hands a bounding
// box and an inside test to Fill, which works out how much of each pixel the shape covers and
// passes that fraction to Blend, where the pixel buffer is changed. Later shapes are blended over
// earlier ones, so the order of the drawing calls decides the picture. SavePng only reads the
// buffer, so drawing can go on after a save.
constexpr int SAMPLES = 4;

// The sign tells on which side of the line from a to b the point lies, and zero means on the line.
// The callers compare signs alone, so the result is not scaled by the edge's length.
float Cross(std::array<float, 2> a, std::array<float, 2> b, float px, float py)
{
    return (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
}

bool InRoundRect(float px, float py, float x, float y, float w, float h, float radius)
{
    // Pulls the point to the nearest spot of the rectangle shrunk by radius, so the distance test
    // below rounds the corners and leaves the sides straight. std::clamp needs its lower bound not
    // to exceed the upper one, so radius may be at most half the shorter side. At exactly half the
    // side of a square the shape is a circle.
    const float cx = std::clamp(px, x + radius, x + w - radius);
    const float cy = std::clamp(py, y + radius, y + h - radius);
    const float dx = px - cx;
    const float dy = py - cy;
    return px >= x && px <= x + w && py >= y && py <= y + h && dx * dx + dy * dy <= radius * radius;
}
} // namespace

Rgba Hex(unsigned rgb, float alpha)
{
    // Takes 0xRRGGBB, with alpha kept apart: 0x1E6B47 gives 30/255, 107/255 and 71/255.
    return { ((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha };
}

PixelCanvas::PixelCanvas(int width, int height)
    : width(width)
    , height(height)
    , pixels(static_cast<std::size_t>(width * height), Rgba{ 0, 0, 0, 0 })
{
}

void PixelCanvas::Blend(int x, int y, Rgba color, float coverage)
{
    // Rejects pixels off the canvas and also the untouched pixels that Fill visits at the rim of a
    // bounding box.
    if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0.0f) {
        return;
    }
    Rgba& dst = pixels[static_cast<std::size_t>(y * width + x)];
    const float a = color.a * coverage;
    // Source-over blending with straight, not premultiplied, colours, hence the division by outA
    // below. White at half coverage on an empty pixel gives a = 0.5, outA = 0.5 and r = 0.5 / 0.5
    // = 1, so a soft edge keeps its full colour and only its alpha drops.
    const float outA = a + dst.a * (1.0f - a);
    // A fully transparent colour on an empty pixel would otherwise divide by zero.
    if (outA <= 0.0f) {
        return;
    }
    dst.r = (color.r * a + dst.r * dst.a * (1.0f - a)) / outA;
    dst.g = (color.g * a + dst.g * dst.a * (1.0f - a)) / outA;
    dst.b = (color.b * a + dst.b * dst.a * (1.0f - a)) / outA;
    dst.a = outA;
}

template <class Inside>
void PixelCanvas::Fill(float minX, float minY, float maxX, float maxY, Rgba color, Shape shape, Inside inside)
{
    // The box is clipped to the canvas, so shapes may hang over its edges. The bounds are
    // inclusive and rounded outwards, which costs a few empty pixels but cuts off no edge.
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(maxX)));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(maxY)));
    // Centres of the outermost samples in a pixel, at 0.125 and 0.875.
    constexpr float FIRST = 0.5f / SAMPLES;
    constexpr float LAST = (SAMPLES - 0.5f) / SAMPLES;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // In a convex shape the four corner samples enclose every other
            // sample: when all four are inside, the pixel is covered.
            if (shape == Shape::Convex && inside(x + FIRST, y + FIRST) && inside(x + LAST, y + FIRST)
                && inside(x + FIRST, y + LAST) && inside(x + LAST, y + LAST)) {
                Blend(x, y, color, 1.0f);
                continue;
            }
            int hits = 0;
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const float px = x + (sx + 0.5f) / SAMPLES;
                    const float py = y + (sy + 0.5f) / SAMPLES;
                    hits += inside(px, py) ? 1 : 0;
                }
            }
            // Coverage moves in steps of one sixteenth: 8 hits out of 16 blend the colour at half
            // strength.
            Blend(x, y, color, static_cast<float>(hits) / (SAMPLES * SAMPLES));
        }
    }
}

void PixelCanvas::Circle(float cx, float cy, float radius, Rgba color)
{
    Fill(cx - radius, cy - radius, cx + radius, cy + radius, color, Shape::Convex,
        [=](float px, float py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius; });
}

void PixelCanvas::Ring(float cx, float cy, float radius, float thickness, Rgba color)
{
    const float inner = radius - thickness;
    // The hole makes a ring non-convex: four corner samples could lie on the band while samples
    // between them fall in the hole, so the shortcut in Fill must stay off. Keep thickness no
    // larger than radius, because inner is squared and its sign is lost.
    Fill(cx - radius, cy - radius, cx + radius, cy + radius, color, Shape::Other, [=](float px, float py) {
        const float d = (px - cx) * (px - cx) + (py - cy) * (py - cy);
        return d <= radius * radius && d >= inner * inner;
    });
}

void PixelCanvas::RoundRect(float x, float y, float w, float h, float radius, Rgba color)
{
    Fill(x, y, x + w, y + h, color, Shape::Convex,
        [=](float px, float py) { return InRoundRect(px, py, x, y, w, h, radius); });
}

void PixelCanvas::Triangle(std::array<float, 2> a, std::array<float, 2> b, std::array<float, 2> c, Rgba color)
{
    const float minX = std::min({ a[0], b[0], c[0] });
    const float maxX = std::max({ a[0], b[0], c[0] });
    const float minY = std::min({ a[1], b[1], c[1] });
    const float maxY = std::max({ a[1], b[1], c[1] });
    Fill(minX, minY, maxX, maxY, color, Shape::Convex, [=](float px, float py) {
        const float d1 = Cross(a, b, px, py);
        const float d2 = Cross(b, c, px, py);
        const float d3 = Cross(c, a, px, py);
        const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
        const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
        // Inside means that no two edges disagree about the side. This accepts corners in
        // clockwise or anticlockwise order, and a point on an edge, where the cross product is 0,
        // counts as inside.
        return !(negative && positive);
    });
}

void PixelCanvas::ConvexPolygon(const std::vector<std::array<float, 2>>& corners, Rgba color)
{
    if (corners.size() < 3) {
        return;
    }
    float minX = corners[0][0];
    float maxX = minX;
    float minY = corners[0][1];
    float maxY = minY;
    for (const auto& p : corners) {
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]);
        maxY = std::max(maxY, p[1]);
    }
    // Capturing corners by reference is enough, since Fill calls the test only before it returns.
    Fill(minX, minY, maxX, maxY, color, Shape::Convex, [&corners](float px, float py) {
        bool negative = false;
        bool positive = false;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const float d = Cross(corners[i], corners[(i + 1) % corners.size()], px, py);
            negative = negative || d < 0;
            positive = positive || d > 0;
        }
        return !(negative && positive);
    });
}

void PixelCanvas::Line(float x0, float y0, float x1, float y1, float thickness, Rgba color)
{
    const float half = thickness * 0.5f;
    Fill(std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half, std::max(y0, y1) + half,
        color, Shape::Convex, [=](float px, float py) {
            const float dx = x1 - x0;
            const float dy = y1 - y0;
            // The lower limit keeps a line whose ends coincide from dividing by zero; it is then
            // drawn as a dot.
            const float length2 = std::max(1e-6f, dx * dx + dy * dy);
            // Position of the nearest point along the segment, 0 at the start and 1 at the end.
            // Clamping it gives the line round ends that reach half the thickness past both
            // points, which is why the box above is widened by half.
            const float t = std::clamp(((px - x0) * dx + (py - y0) * dy) / length2, 0.0f, 1.0f);
            const float ex = px - (x0 + t * dx);
            const float ey = py - (y0 + t * dy);
            return ex * ex + ey * ey <= half * half;
        });
}

void PixelCanvas::Gradient(float x, float y, float w, float h, float radius, Rgba top, Rgba bottom)
{
    for (int row = static_cast<int>(y); row < static_cast<int>(y + h); ++row) {
        // For whole y and h the first row gets exactly the top colour and the last row exactly the
        // bottom one: with h = 26, t runs from 0/25 to 25/25. The limit of 1 covers a height of
        // one row.
        const float t = (row - y) / std::max(1.0f, h - 1);
        const Rgba color{ top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
            top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t };
        Fill(x, static_cast<float>(row), x + w, static_cast<float>(row + 1), color, Shape::Convex,
            [=](float px, float py) {
                // Fill also visits the row below because its bounds are inclusive. The test on py
                // keeps each strip to its own row, so no row is blended twice.
                return py >= row && py < row + 1 && InRoundRect(px, py, x, y, w, h, radius);
            });
    }
}

bool PixelCanvas::SavePng(const std::filesystem::path& path) const
{
    // RGBA32 names the byte order in memory, so writing red, green, blue and alpha to bytes 0 to 3
    // is right on either endianness.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return false;
    }
    auto* bytes = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[static_cast<std::size_t>(y * width + x)];
            // Rows are stepped by pitch, since a surface's row may be longer than width * 4 bytes.
            std::uint8_t* out = bytes + y * surface->pitch + x * 4;
            out[0] = static_cast<std::uint8_t>(std::lround(std::clamp(p.r, 0.0f, 1.0f) * 255));
            out[1] = static_cast<std::uint8_t>(std::lround(std::clamp(p.g, 0.0f, 1.0f) * 255));
            out[2] = static_cast<std::uint8_t>(std::lround(std::clamp(p.b, 0.0f, 1.0f) * 255));
            out[3] = static_cast<std::uint8_t>(std::lround(std::clamp(p.a, 0.0f, 1.0f) * 255));
        }
    }
    // IMG_SavePNG returns 0 on success. The result is kept so that the surface is freed on both
    // outcomes.
    const bool saved = IMG_SavePNG(surface, path.string().c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

} // namespace artgen
