// Draws through an SDL renderer (a window's, or the software one of an image).
// Uploads each texture once and forgets the copy when the texture is gone.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/Renderer.h"

namespace render {

class EdgeScaledCopies;

struct SdlRendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct SdlTextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using SdlRendererPtr = std::unique_ptr<SDL_Renderer, SdlRendererDeleter>;
using SdlTexturePtr = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;

class SdlRenderer : public Renderer {
public:
    explicit SdlRenderer(SdlRendererPtr renderer);
    ~SdlRenderer() override;

    void BeginFrame(Color clear) override;
    void FillRect(const Rect& dst, Color color) override;
    void DrawTexture(
        const Texture& texture, const Rect& src, const Rect& dst, Color tint, float angle) override;
    void SetClip(std::optional<Rect> clip) override;
    void EndFrame() override;
    void UpdateOutputSize() override;

    SDL_Renderer* Native() const { return renderer.get(); }
    // Keeps this fit whatever the output's size (a band of a larger image).
    void SetFixedFit(const ScreenFit& fixed);
    // Uploads a texture now, so that drawing it later reads nothing shared.
    void Prepare(const Texture& texture) { Upload(texture); }
    // Textures whose image has been gone for a while are dropped at EndFrame.
    std::size_t UploadedCount() const { return uploaded.size(); }

private:
    struct Uploaded {
        SdlTexturePtr texture;
        std::uint64_t lastFrame = 0;
    };
    SDL_Texture* Upload(const Texture& texture);
    void ReadOutputSize();

    SdlRendererPtr renderer;
    // Only a software renderer has edges that cost a scaled draw its whole image.
    std::unique_ptr<EdgeScaledCopies> edgeCopies;
    SDL_Point outputSize{ 0, 0 };
    std::unordered_map<std::uint64_t, Uploaded> uploaded;
    std::uint64_t frame = 0;
    bool fixedFit = false;
};

} // namespace render
