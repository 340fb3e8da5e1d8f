// Sprite construction helpers.
#include "platform/render/Sprite.h"

namespace render {

// Builds sprites from a shared texture: Whole passes its full area and a centred pivot to
// FromRegion, and returns an empty sprite when there is no texture.
Sprite Sprite::Whole(std::shared_ptr<Texture> texture)
{
    if (!texture) {
        return {};
    }
    const Rect region{ 0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()) };
    return FromRegion(std::move(texture), region, { 0.5f, 0.5f });
}

Sprite Sprite::FromRegion(std::shared_ptr<Texture> texture, Rect region, Vec2 pivot)
{
    Sprite sprite;
    // Read before the next line moves the texture away.
    sprite.name = texture ? texture->Name() : std::string();
    sprite.texture = std::move(texture);
    sprite.region = region;
    sprite.pivot = pivot;
    return sprite;
}

} // namespace render
