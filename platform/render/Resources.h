// Built-in resources by name ("Images/dice/3", "sounds/coin"), looked up under
// the asset folders: the generated art and sounds of the build, then assets/.
// Names come partly from other players' records, so a name can never leave the
// asset folders: "..", absolute paths, backslashes and NUL make it absent.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace render {

class Resources {
public:
    // The process's resources, rooted at the build's asset folders.
    static Resources& Shared();

    Resources() = default;
    explicit Resources(std::vector<std::filesystem::path> roots)
        : roots(std::move(roots))
    {
    }

    void AddRoot(std::filesystem::path root) { roots.push_back(std::move(root)); }
    const std::vector<std::filesystem::path>& Roots() const { return roots; }

    static bool IsSafeName(std::string_view name);
    // The first existing file name + one of the extensions under a root.
    std::optional<std::filesystem::path> Find(
        std::string_view name, std::initializer_list<std::string_view> extensions) const;

    // A PNG by name, loaded once; null when absent.
    std::shared_ptr<Texture> LoadTexture(std::string_view name);
    // The whole texture as a sprite; empty when absent.
    Sprite LoadSprite(std::string_view name);

private:
    std::vector<std::filesystem::path> roots;
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures;
};

} // namespace render
