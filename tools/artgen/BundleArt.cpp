// Drawing and packing of the boards' bundles.
#include "BundleArt.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "BoardArt.h"
#include "PixelCanvas.h"
#include "platform/backend/AssetBundleArchive.h"

namespace fs = std::filesystem;

namespace artgen {
namespace {

// One board's colours.
struct BoardTheme {
    // Goes into the art folder, the asset path inside the bundle and the bundle's file name, so
    // changing an id renames all three.
    const char* id;
    unsigned frameDark, frameLight; // the wooden (or stone) rim
    unsigned feltTop, feltBottom; // the playing surface
    unsigned pointA, pointB; // the two point colours, alternating
    unsigned bar; // the middle bar and the trays
    unsigned accent; // rims of the checkers and the icon's medallion
};

// The boards of the server's seed catalogue, b-01 to b-15, cheapest first.
constexpr std::array<BoardTheme, 15> THEMES{ {
    { "b-01", 0x4A2A14, 0x8C5630, 0x1F7049, 0x175C3B, 0xC8423A, 0xF1E3C4, 0x3E220F, 0xBFB6A2 },
    { "b-02", 0x8F8878, 0xD9D4C7, 0x2A5D8F, 0x1E4670, 0xE8E2D0, 0xC9A646, 0x6E6757, 0xC9A646 },
    { "b-03", 0x2E180A, 0x5A3319, 0x7A1E2A, 0x5E1520, 0xD4A63A, 0xF1E3C4, 0x24120A, 0xD4A63A },
    { "b-04", 0x4E2C12, 0x9A6434, 0x1C7A7A, 0x135C5C, 0xC0573A, 0xEAD7A8, 0x3A200C, 0xEAD7A8 },
    { "b-05", 0x121010, 0x3A3434, 0x23408E, 0x182E6A, 0x2FB3B3, 0xF1E9D6, 0x0C0A0A, 0x2FB3B3 },
    { "b-06", 0x3A1010, 0x7A2E2E, 0x556B2F, 0x3F5222, 0xF1E3C4, 0x2A2420, 0x2A0C0C, 0xC9A646 },
    { "b-07", 0x7A5A1E, 0xD0AC52, 0x6B1E3A, 0x52162C, 0x2A8C8C, 0xE0C060, 0x5A4214, 0xE0C060 },
    { "b-08", 0x5E3216, 0xB47440, 0xC0781E, 0x9C5E14, 0x2B3A8C, 0xF6F0E2, 0x4A260E, 0x2B3A8C },
    { "b-09", 0x14285A, 0x3A5CA8, 0xC9A66B, 0xA88650, 0x2FA5A5, 0x1F3A7A, 0x0E1E44, 0x2FA5A5 },
    { "b-10", 0x12605E, 0x34ACA8, 0x14306A, 0x0E2350, 0xE0B84A, 0xF6F0E2, 0x0C4846, 0xE0B84A },
    { "b-11", 0x9A8C66, 0xE2D6B0, 0x2E8A6E, 0x206A54, 0x1E2E5A, 0xF1E3C4, 0x7A6E4C, 0x1E2E5A },
    { "b-12", 0x123878, 0x3A6CC8, 0xB8912E, 0x94731E, 0x14306A, 0xF6F0E2, 0x0C2858, 0xF0C84A },
    { "b-13", 0x18181C, 0x48484E, 0x4A2A6B, 0x371E52, 0xD8B444, 0xC8CCD4, 0x101014, 0xD8B444 },
    { "b-14", 0x3A103A, 0x7A347A, 0xA8702A, 0x86561C, 0x1C1A1E, 0xF1E3C4, 0x2A0A2A, 0xF1E3C4 },
    { "b-15", 0x8A6A18, 0xE6C04A, 0x5A1E6B, 0x431552, 0xE6C04A, 0xB8242C, 0x6A500E, 0xE6C04A },
} };

// Linear blend per channel: t = 0 gives a and t = 1 gives b. The range of t is not checked and the
// result is always opaque.
Rgba Mix(unsigned a, unsigned b, float t)
{
    const Rgba x = Hex(a);
    const Rgba y = Hex(b);
    return { x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, 1.0f };
}

// The same blend as a packed colour.
unsigned Blend(unsigned a, unsigned b, float t)
{
    const Rgba mixed = Mix(a, b, t);
    // Adding 0.5 rounds to the nearest step instead of cutting down. Blending 0x4A2A14 with
    // 0x8C5630 at 0.7 gives a red of 74 + 66 * 0.7 = 120.2 and a blue of 39.6, stored as 120 and
    // 40.
    const auto channel = [](float v) { return static_cast<unsigned>(v * 255.0f + 0.5f); };
    return (channel(mixed.r) << 16) | (channel(mixed.g) << 8) | channel(mixed.b);
}

// The board scene's table in the board's colours.
TableColours Colours(const BoardTheme& theme)
{
    // Spreads the theme's few colours over the whole table. Each field is overwritten below; a
    // field added to TableColours later would keep the built-in table's default on all boards
    // until it is set here.
    TableColours colours;
    colours.frameOuter = theme.frameDark;
    colours.frameRim = Blend(theme.frameDark, theme.frameLight, 0.7f);
    colours.frameTop = theme.frameLight;
    colours.frameBottom = Blend(theme.frameLight, theme.frameDark, 0.45f);
    colours.feltEdge = Blend(theme.feltBottom, 0x000000, 0.3f);
    colours.feltTop = theme.feltTop;
    colours.feltBottom = theme.feltBottom;
    colours.barEdge = theme.bar;
    colours.barTop = Blend(theme.bar, theme.frameLight, 0.35f);
    colours.barBottom = theme.bar;
    colours.pointA = theme.pointA;
    colours.pointB = theme.pointB;
    // The trays are a darkened version of the felt, by 20% at the top and 35% at the bottom, so
    // they follow the playing surface while their edge takes the bar's colour.
    colours.trayTop = Blend(theme.feltTop, 0x000000, 0.2f);
    colours.trayBottom = Blend(theme.feltBottom, 0x000000, 0.35f);
    return colours;
}

// The lobby card's picture: the table in miniature with a checker of each colour.
PixelCanvas Icon(const BoardTheme& theme)
{
    PixelCanvas c(256, 256);
    c.RoundRect(4, 10, 248, 242, 34, Hex(0x000000, 0.35f));
    c.RoundRect(4, 4, 248, 242, 34, Hex(theme.frameDark));
    c.Gradient(12, 12, 232, 226, 28, Hex(theme.frameLight), Mix(theme.frameLight, theme.frameDark, 0.5f));
    c.Gradient(28, 28, 200, 194, 14, Hex(theme.feltTop), Hex(theme.feltBottom));
    c.RoundRect(122, 28, 12, 194, 3, Hex(theme.bar));
    for (int column = 0; column < 6; ++column) {
        // Three points on each side of the bar, which spans x = 122 to 134. The left ones start at
        // 32, 62 and 92 and end by 120; column 3 restarts at 138, and the last one ends at 226,
        // inside the felt's edge at 228.
        const float x = column < 3 ? 32.0f + column * 30.0f : 138.0f + (column - 3) * 30.0f;
        const bool even = column % 2 == 0;
        c.Triangle({ x, 30 }, { x + 28, 30 }, { x + 14, 112 }, Hex(even ? theme.pointA : theme.pointB));
        c.Triangle({ x, 220 }, { x + 28, 220 }, { x + 14, 138 }, Hex(even ? theme.pointB : theme.pointA));
    }
    c.Circle(128, 125, 46, Hex(0x000000, 0.3f));
    c.Circle(128, 122, 44, Hex(theme.accent));
    c.Circle(128, 122, 36, Mix(theme.feltBottom, 0x000000, 0.25f));
    // The checkers sit 16 pixels either side of the middle with a radius of 19, so they overlap by
    // 6 and the light one, drawn later, lies in front.
    c.Circle(112, 122, 19, Hex(0x34363F));
    c.Ring(112, 122, 19, 3, Hex(0x0C0D11));
    c.Circle(144, 122, 19, Hex(0xF5EFE2));
    c.Ring(144, 122, 19, 3, Hex(0xBFB6A2));
    return c;
}

// An empty optional means the file could not be opened; an empty file gives an empty string
// instead.
std::optional<std::string> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces any existing file. Binary mode keeps the packed bytes unchanged on platforms that would
// otherwise translate line ends.
bool WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// Saves the picture under the art folder and returns its bundle entry.
std::optional<backend::AssetBundleArchive::Entry> Picture(
    const fs::path& artFolder, const BoardTheme& theme, const std::string& name, const PixelCanvas& canvas)
{
    const fs::path file = artFolder / theme.id / (name + ".png");
    fs::create_directories(file.parent_path());
    if (!canvas.SavePng(file)) {
        return std::nullopt;
    }
    // SavePng delivers its result as a file, so the encoded bytes are read back from disk. The
    // bundle therefore holds exactly the PNG that stays in the art folder.
    auto bytes = ReadFile(file);
    if (!bytes) {
        return std::nullopt;
    }
    return backend::AssetBundleArchive::Entry{
        std::string("assets/backgammon_resources/") + theme.id + "/" + name + ".png", std::move(*bytes)
    };
}

} // namespace

// For each board, draws the pictures, turns them into entries, packs these and names the bundle
// after its hash; the manifest follows once all bundles are written. The first failure ends the
// run and leaves the files written so far in place, but no manifest.
bool WriteBoardBundles(const fs::path& out)
{
    const fs::path artFolder = out / "bundle-art";
    const fs::path platformFolder = out / "bundles" / "Android";
    std::error_code ignored;
    // File names contain the content hash, so a changed picture gives a new name instead of
    // overwriting the old bundle. Without emptying the folder, outdated bundles would pile up
    // beside the current ones.
    fs::remove_all(platformFolder, ignored);
    fs::create_directories(platformFolder);
    std::vector<backend::AssetBundleArchive::Listing> listing;
    for (const BoardTheme& theme : THEMES) {
        // These names become the file names inside the bundle, so code that loads an asset depends
        // on their spelling. The checkers' faces are the same on each board; their rims are tinted
        // with the theme's accent.
        const std::vector<std::pair<std::string, PixelCanvas>> pictures{
            { "black-piece", DrawPiece(Blend(0x0C0D11, theme.accent, 0.25f), 0x34363F, 0xFFFFFF) },
            { "black-piece-top-1", DrawEdge(0x4A4C57, 0x111217, true) },
            { "black-piece-top-2", DrawEdge(0x4A4C57, 0x111217, false) },
            { "white-piece", DrawPiece(Blend(0xBFB6A2, theme.accent, 0.35f), 0xF5EFE2, 0xFFFFFF) },
            { "white-piece-top-1", DrawEdge(0xF5EFE2, 0xBFB6A2, true) },
            { "white-piece-top-2", DrawEdge(0xF5EFE2, 0xBFB6A2, false) },
            { "icon", Icon(theme) },
            { "board", DrawTable(Colours(theme)) },
        };
        std::vector<backend::AssetBundleArchive::Entry> entries;
        for (const auto& [name, canvas] : pictures) {
            auto entry = Picture(artFolder, theme, name, canvas);
            if (!entry) {
                std::fprintf(stderr, "artgen: cannot write the %s picture of %s\n", name.c_str(), theme.id);
                return false;
            }
            entries.push_back(std::move(*entry));
        }
        // The hash is taken from the packed bytes, not from the pictures, so a change in packing
        // order or asset names also gives a new file name. The same name and hash then go into the
        // listing.
        const std::string bundle = backend::AssetBundleArchive::Pack(entries);
        const std::string hash = backend::AssetBundleArchive::ContentHash(bundle);
        const std::string fileName = std::string(theme.id) + "_" + hash;
        if (!WriteFile(platformFolder / fileName, bundle)) {
            std::fprintf(stderr, "artgen: cannot write the bundle %s\n", fileName.c_str());
            return false;
        }
        listing.emplace_back(fileName, hash);
    }
    // The manifest is itself packed like a bundle, with its text as the single entry. Being
    // written last, it names just bundles whose writing has succeeded.
    const std::string manifest
        = backend::AssetBundleArchive::Pack({ { std::string(backend::AssetBundleArchive::MANIFEST_ASSET),
            backend::AssetBundleArchive::ManifestText(listing) } });
    return WriteFile(platformFolder / "Android", manifest);
}

} // namespace artgen
