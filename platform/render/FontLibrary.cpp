// Font loading, per-character fallback, measuring and line rendering.
#include "platform/render/FontLibrary.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/engine/Log.h"
#include "platform/engine/Utf8.h"

namespace render {

namespace {

// Turns single lines of text into sizes and white textures through SDL_ttf. Measure and Render
// both cut a line with Split into segments that share one font of FONT_CHAIN, then work segment by
// segment with the fonts that Face opens and keeps. Each stores its result in its own map under
// the string that Key builds, so a repeated line skips the splitting. The public methods test the
// flag set by the constructor before they reach Face, because fonts cannot be opened until SDL_ttf
// is running.
struct FontFiles {
    const char* regular;
    const char* bold;
};

// Debian's fonts-dejavu-core and fonts-noto-core.
constexpr std::array<FontFiles, 3> FONT_CHAIN{ {
    { "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" },
    { "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
        "/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf" },
    { "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
        "/usr/share/fonts/truetype/noto/NotoSansHebrew-Bold.ttf" },
} };

// Rendered lines kept before the cache starts over; a frame shows far fewer.
constexpr std::size_t MAX_CACHED_IMAGES = 4096;

// The text goes last, after two fields that cannot contain a bar, so different requests never
// share a key: size 24, bold, "a|b" gives "24|b|a|b".
std::string Key(std::string_view utf8, FontWeight weight, int size)
{
    return fmt::format("{}|{}|{}", size, weight == FontWeight::Bold ? 'b' : 'r', utf8);
}

} // namespace

FontLibrary& FontLibrary::Shared()
{
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary()
{
    // SDL_ttf may already be running, in which case it is not started again. When starting fails,
    // available stays false and lines measure as zero wide and render as null.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        engine::Log::Error(std::string("FontLibrary: TTF_Init failed: ") + TTF_GetError());
        return;
    }
    available = true;
}

FontLibrary::~FontLibrary()
{
    images.clear();
    for (auto& [key, face] : faces) {
        // Faces that failed to open are kept as null entries, so there is nothing to close for
        // them.
        if (face != nullptr) {
            TTF_CloseFont(face);
        }
    }
}

TTF_Font* FontLibrary::Face(std::size_t chainIndex, FontWeight weight, int size)
{
    const auto key = std::make_tuple(chainIndex, weight, size);
    if (auto found = faces.find(key); found != faces.end()) {
        return found->second;
    }
    const FontFiles& files = FONT_CHAIN.at(chainIndex);
    TTF_Font* face = TTF_OpenFont(weight == FontWeight::Bold ? files.bold : files.regular, size);
    if (face == nullptr) {
        engine::Log::Error(
            fmt::format("FontLibrary: cannot open font {}: {}", files.regular, TTF_GetError()));
    }
    // A null face is stored too, so a font that cannot be opened is tried and logged once per
    // weight and size, not for every line.
    faces.emplace(key, face);
    return face;
}

// Joins neighbouring characters that take the same font, keeping the order of the text. With "a",
// a space and a letter that only font 2 has, the result is "a " for font 0 and the letter for font
// 2.
std::vector<FontLibrary::Segment> FontLibrary::Split(std::string_view utf8, FontWeight weight, int size)
{
    std::vector<Segment> segments;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t start = i;
        const char32_t cp = engine::Utf8::Next(utf8, i);
        // Next moves i past the character, so start to i is its byte range. If no font has the
        // character, chosen stays 0 and the first font draws its substitute glyph.
        std::size_t chosen = 0;
        // Spaces and marks join the running segment so runs of one script stay whole.
        const bool neutral = cp == U' ' || cp == 0x200C || cp == 0x200D;
        // A neutral character at the start of the line has no segment to join and goes through the
        // font search like any other.
        if (neutral && !segments.empty()) {
            chosen = segments.back().font;
        } else {
            for (std::size_t f = 0; f < FONT_CHAIN.size(); ++f) {
                TTF_Font* face = Face(f, weight, size);
                if (face != nullptr && TTF_GlyphIsProvided32(face, static_cast<Uint32>(cp)) != 0) {
                    chosen = f;
                    break;
                }
            }
        }
        if (segments.empty() || segments.back().font != chosen) {
            segments.push_back({ chosen, {} });
        }
        segments.back().text.append(utf8.substr(start, i - start));
    }
    return segments;
}

// Taken from the first font in regular weight whatever the text holds, so lines of different
// scripts and weights get the same spacing. Without that font the size itself stands in.
int FontLibrary::LineHeight(int size)
{
    TTF_Font* face = available ? Face(0, FontWeight::Regular, size) : nullptr;
    return face != nullptr ? TTF_FontLineSkip(face) : size;
}

Vec2 FontLibrary::Measure(std::string_view utf8, FontWeight weight, int size)
{
    if (!available || size <= 0) {
        return { 0.0f, static_cast<float>(std::max(size, 0)) };
    }
    const std::string key = Key(utf8, weight, size);
    if (auto found = sizes.find(key); found != sizes.end()) {
        return found->second;
    }
    int total = 0;
    for (const Segment& segment : Split(utf8, weight, size)) {
        int w = 0;
        int h = 0;
        if (TTF_Font* face = Face(segment.font, weight, size); face != nullptr) {
            TTF_SizeUTF8(face, segment.text.c_str(), &w, &h);
        }
        total += w;
    }
    // The map is emptied as a whole once it holds more than 4096 * 4 = 16384 sizes; dropped lines
    // are simply measured again.
    if (sizes.size() > MAX_CACHED_IMAGES * 4) {
        sizes.clear();
    }
    const Vec2 measured{ static_cast<float>(total), static_cast<float>(LineHeight(size)) };
    sizes.emplace(key, measured);
    return measured;
}

std::shared_ptr<Texture> FontLibrary::Render(std::string_view utf8, FontWeight weight, int size)
{
    if (!available || utf8.empty() || size <= 0) {
        return nullptr;
    }
    const std::string key = Key(utf8, weight, size);
    if (auto found = images.find(key); found != images.end()) {
        return found->second;
    }
    const std::vector<Segment> segments = Split(utf8, weight, size);
    int ascent = 0;
    int descent = 0;
    std::vector<SurfacePtr> parts;
    int width = 0;
    for (const Segment& segment : segments) {
        TTF_Font* face = Face(segment.font, weight, size);
        if (face == nullptr) {
            // The empty part keeps parts and segments at matching indices for the drawing loop
            // below.
            parts.emplace_back();
            continue;
        }
        ascent = std::max(ascent, TTF_FontAscent(face));
        // SDL_ttf gives the descent as a negative number below the baseline, so it is negated:
        // ascent 30 and descent -8 need an image 38 high.
        descent = std::max(descent, -TTF_FontDescent(face));
        parts.emplace_back(
            TTF_RenderUTF8_Blended(face, segment.text.c_str(), SDL_Color{ 255, 255, 255, 255 }));
        if (parts.back()) {
            width += parts.back()->w;
        }
    }
    if (width <= 0) {
        return nullptr;
    }
    auto line = Texture::Create(width, std::max(1, ascent + descent), std::string(utf8));
    if (!line) {
        return nullptr;
    }
    int x = 0;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        if (!parts[k]) {
            continue;
        }
        TTF_Font* face = Face(segments[k].font, weight, size);
        // Puts all segments on one baseline: with a line ascent of 30, a font whose ascent is 26
        // starts 4 pixels down.
        SDL_Rect to{ x, ascent - TTF_FontAscent(face), parts[k]->w, parts[k]->h };
        // Copies colour and alpha as they are. Blending onto the transparent line would darken the
        // white of the smooth glyph edges.
        SDL_SetSurfaceBlendMode(parts[k].get(), SDL_BLENDMODE_NONE);
        SDL_BlitSurface(parts[k].get(), nullptr, line->Surface(), &to);
        x += parts[k]->w;
    }
    if (images.size() >= MAX_CACHED_IMAGES) {
        // Images still held by callers survive this, since the map only drops its own share of
        // them.
        images.clear();
    }
    images.emplace(key, line);
    return line;
}

} // namespace render
