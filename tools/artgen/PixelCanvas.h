// A small anti-aliased rasteriser for the art generator: filled circles, rings,
// rounded rectangles, triangles and thick lines on an RGBA float canvas.
#pragma once

#include <array>
#include <filesystem>
#include <vector>

namespace artgen {

struct Rgba {
    float r, g, b, a;
};

Rgba Hex(unsigned rgb, float alpha = 1.0f);

class PixelCanvas {
public:
    PixelCanvas(int width, int height);

    int Width() const { return width; }
    int Height() const { return height; }

    // Coverage-based shapes: each pixel is sampled 4 x 4 times.
    void Circle(float cx, float cy, float radius, Rgba color);
    void Ring(float cx, float cy, float radius, float thickness, Rgba color);
    void RoundRect(float x, float y, float w, float h, float radius, Rgba color);
    void Triangle(std::array<float, 2> a, std::array<float, 2> b, std::array<float, 2> c, Rgba color);
    // A convex polygon, its corners in order (either way round).
    void ConvexPolygon(const std::vector<std::array<float, 2>>& corners, Rgba color);
    void Line(float x0, float y0, float x1, float y1, float thickness, Rgba color);
    // A vertical blend from top to bottom colour over the whole canvas, inside a rounded rectangle.
    void Gradient(float x, float y, float w, float h, float radius, Rgba top, Rgba bottom);

    bool SavePng(const std::filesystem::path& path) const;

private:
    // Convex shapes let whole pixels inside them skip the supersampling.
    enum class Shape { Convex, Other };
    template <class Inside>
    void Fill(float minX, float minY, float maxX, float maxY, Rgba color, Shape shape, Inside inside);
    void Blend(int x, int y, Rgba color, float coverage);

    int width;
    int height;
    std::vector<Rgba> pixels;
};

} // namespace artgen
