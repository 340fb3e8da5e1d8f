// A renderer for tests and servers: records every draw of the last frame in
// design pixels, and, when given an image size, also draws it with the
// software renderer so a test can read pixels or save a screenshot.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/render/DrawCommand.h"
#include "platform/render/Renderer.h"
#include "platform/render/sdl/SoftwareCanvas.h"

namespace render {

class HeadlessRenderer : public Renderer {
public:
    // Records only.
    HeadlessRenderer();
    // Records and draws into an image of this size (the design is letterboxed into it).
    HeadlessRenderer(int imageWidth, int imageHeight);

    void BeginFrame(Color clear) override;
    void FillRect(const Rect& dst, Color color) override;
    void DrawTexture(
        const Texture& texture, const Rect& src, const Rect& dst, Color tint, float angle) override;
    void DrawText(const Texture& image, const Rect& dst, Color tint, std::string_view text) override;
    void SetClip(std::optional<Rect> clip) override;
    void EndFrame() override;

    // What the last finished frame drew, in drawing order.
    const std::vector<DrawCommand>& Commands() const { return finished; }
    // The commands whose label equals label.
    std::vector<DrawCommand> Find(std::string_view label) const;
    int FramesRendered() const { return frames; }

    bool HasImage() const { return canvas != nullptr; }
    // The colour at a design point in the image (0 when there is no image).
    std::uint32_t PixelAtDesign(Vec2 designPoint) const;
    // PNG, or JPEG when the name ends in .jpg.
    bool SavePng(const std::filesystem::path& path) const;

private:
    std::unique_ptr<SoftwareCanvas> canvas;
    std::vector<DrawCommand> recording;
    std::vector<DrawCommand> finished;
    std::optional<Rect> clip;
    int frames = 0;
};

} // namespace render
