// Resource lookup with names confined to the asset folders.
#include "platform/render/Resources.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/engine/Log.h"

namespace render {

// Finds files by name under an ordered list of root folders and makes textures and sprites of
// them. LoadSprite builds on LoadTexture, and both reach the disk through Find, which first puts
// the name through IsSafeName. Textures that loaded are kept by name and shared with later
// callers.
Resources& Resources::Shared()
{
    static Resources shared = [] {
        Resources made;
        // Added before the other roots, so its files win over files of the same name there.
        if (const char* extra = std::getenv("BG_ASSET_DIR"); extra != nullptr && *extra != '\0') {
            made.AddRoot(extra);
        }
#ifdef BG_GENERATED_ASSET_DIR
        made.AddRoot(BG_GENERATED_ASSET_DIR);
#endif
        made.AddRoot(std::filesystem::path(BG_SOURCE_DIR) / "assets");
        return made;
    }();
    return shared;
}

bool Resources::IsSafeName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos
        || name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The bound includes name.size() so that a trailing slash yields one last empty part and is
    // refused: for "a/" the second round starts at 2, the length.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Resources::Find(
    std::string_view name, std::initializer_list<std::string_view> extensions) const
{
    if (!IsSafeName(name)) {
        engine::Log::Warning("Resources: refused name " + std::string(name));
        return std::nullopt;
    }
    // Roots form the outer loop, so an earlier root wins with any of the extensions over a later
    // root with the first one.
    for (const auto& root : roots) {
        for (std::string_view extension : extensions) {
            std::filesystem::path candidate = root / (std::string(name) + std::string(extension));
            // With an error code, a path that cannot be examined counts as absent instead of
            // throwing.
            std::error_code error;
            if (std::filesystem::is_regular_file(candidate, error)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

std::shared_ptr<Texture> Resources::LoadTexture(std::string_view name)
{
    const std::string key(name);
    if (auto found = textures.find(key); found != textures.end()) {
        return found->second;
    }
    std::shared_ptr<Texture> texture;
    if (auto path = Find(name, { ".png", "" })) {
        texture = Texture::LoadPng(*path, key);
    }
    // Failures are not remembered, so a name that was absent is looked up again next time.
    if (texture) {
        textures.emplace(key, texture);
    }
    return texture;
}

Sprite Resources::LoadSprite(std::string_view name)
{
    Sprite sprite = Sprite::Whole(LoadTexture(name));
    // A sliceable picture has its borders beside it: "<name>.border" holding "left top right bottom".
    if (sprite) {
        if (auto borderFile = Find(std::string(name) + ".border", { "" })) {
            std::ifstream in(*borderFile);
            SliceBorder border;
            // The border is taken over only if all four numbers can be read; otherwise the sprite
            // stays unsliced.
            if (in >> border.left >> border.top >> border.right >> border.bottom) {
                sprite.border = border;
            }
        }
    }
    return sprite;
}

} // namespace render
