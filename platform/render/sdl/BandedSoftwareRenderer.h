// SDL's software renderer spread over threads: the image is cut into
// horizontal bands, each with its own software renderer writing straight into
// its rows. Draws of a frame are recorded, then replayed into every band at
// once at EndFrame (each band clips to itself), so the picture is the same
// as one renderer's (a scaled image that crosses a band edge may sample a
// pixel differently) and the frame takes a fraction of the time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/sdl/SdlRenderer.h"

namespace render {

class BandedSoftwareRenderer : public Renderer {
public:
    BandedSoftwareRenderer(int width, int height, int bands);

    // One band per core, up to eight: past that a band's thread costs more than its rows.
    static int DefaultBands();

    void BeginFrame(Color clear) override;
    void FillRect(const Rect& dst, Color color) override;
    void DrawTexture(
        const Texture& texture, const Rect& src, const Rect& dst, Color tint, float angle) override;
    void SetClip(std::optional<Rect> clip) override;
    void EndFrame() override;

    int Bands() const { return static_cast<int>(bands.size()); }
    std::uint32_t PixelAt(int x, int y) const { return Texture::SurfacePixel(surface.get(), x, y); }
    bool SavePng(const std::filesystem::path& path) const;

private:
    struct Band {
        SurfacePtr view; // rows of the shared image
        std::unique_ptr<SdlRenderer> renderer;
    };

    SurfacePtr surface;
    std::vector<Band> bands;
    DrawList frame;
};

} // namespace render
