// The game's fonts (DejaVu Sans, with Noto for Arabic and Hebrew letters it
// lacks): measures and renders single lines of text in white, to be tinted.
// Each character takes the first font of the chain that has it.
#pragma once

#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/render/Geometry.h"
#include "platform/render/Texture.h"

namespace render {

enum class FontWeight { Regular, Bold };

class FontLibrary {
public:
    // The library of the process (fonts are process-wide in SDL_ttf).
    static FontLibrary& Shared();

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool IsAvailable() const { return available; }
    // Width and line height of one line at a pixel size.
    Vec2 Measure(std::string_view utf8, FontWeight weight, int size);
    int LineHeight(int size);
    // White text on transparent; cached, so the same line is rendered once.
    std::shared_ptr<Texture> Render(std::string_view utf8, FontWeight weight, int size);

    std::size_t CachedImages() const { return images.size(); }

private:
    struct Segment {
        std::size_t font;
        std::string text;
    };
    TTF_Font* Face(std::size_t chainIndex, FontWeight weight, int size);
    std::vector<Segment> Split(std::string_view utf8, FontWeight weight, int size);

    bool available = false;
    std::map<std::tuple<std::size_t, FontWeight, int>, TTF_Font*> faces;
    std::unordered_map<std::string, std::shared_ptr<Texture>> images;
    std::unordered_map<std::string, Vec2> sizes;
};

} // namespace render
