// Recording renderer, optionally backed by a software image.
#include "platform/render/headless/HeadlessRenderer.h"

#include <cmath>

namespace render {

// Turns each draw call into a DrawCommand and, when a canvas exists, passes the same call on to
// its renderer. Calls gather in recording from BeginFrame on; EndFrame moves them to finished,
// which Find searches, so a query made halfway through a frame still sees the previous one. The
// clip set last is stored with every command. Without an image size the fit maps the design onto
// itself.
HeadlessRenderer::HeadlessRenderer()
{
    fit = ScreenFit({ DESIGN_WIDTH, DESIGN_HEIGHT }, { DESIGN_WIDTH, DESIGN_HEIGHT });
}

HeadlessRenderer::HeadlessRenderer(int imageWidth, int imageHeight)
    : canvas(std::make_unique<SoftwareCanvas>(imageWidth, imageHeight))
{
    fit = ScreenFit(
        { DESIGN_WIDTH, DESIGN_HEIGHT }, { static_cast<float>(imageWidth), static_cast<float>(imageHeight) });
    // The canvas draws with the same fit PixelAtDesign uses, so a design point is read where it
    // was drawn.
    canvas->GetRenderer().Fit() = fit;
}

void HeadlessRenderer::BeginFrame(Color clear)
{
    recording.clear();
    clip.reset();
    if (canvas) {
        canvas->GetRenderer().BeginFrame(clear);
    }
}

void HeadlessRenderer::FillRect(const Rect& dst, Color color)
{
    recording.push_back({ DrawKind::Fill, dst, color, {}, clip, 0.0f });
    if (canvas) {
        canvas->GetRenderer().FillRect(dst, color);
    }
}

void HeadlessRenderer::DrawTexture(
    const Texture& texture, const Rect& src, const Rect& dst, Color tint, float angle)
{
    recording.push_back({ DrawKind::Image, dst, tint, texture.Name(), clip, angle });
    if (canvas) {
        canvas->GetRenderer().DrawTexture(texture, src, dst, tint, angle);
    }
}

void HeadlessRenderer::DrawText(const Texture& image, const Rect& dst, Color tint, std::string_view text)
{
    // Labelled with the text itself rather than the image's name, so that Find can look up what
    // was written.
    recording.push_back({ DrawKind::Text, dst, tint, std::string(text), clip, 0.0f });
    if (canvas) {
        canvas->GetRenderer().DrawTexture(image,
            { 0, 0, static_cast<float>(image.Width()), static_cast<float>(image.Height()) }, dst, tint, 0.0f);
    }
}

void HeadlessRenderer::SetClip(std::optional<Rect> newClip)
{
    clip = newClip;
    if (canvas) {
        canvas->GetRenderer().SetClip(newClip);
    }
}

void HeadlessRenderer::EndFrame()
{
    // The swap hands the commands over without copying; recording gets the older frame's list back
    // and is emptied.
    finished.swap(recording);
    recording.clear();
    ++frames;
    if (canvas) {
        canvas->GetRenderer().EndFrame();
    }
}

std::vector<DrawCommand> HeadlessRenderer::Find(std::string_view label) const
{
    std::vector<DrawCommand> found;
    for (const DrawCommand& command : finished) {
        if (command.label == label) {
            found.push_back(command);
        }
    }
    return found;
}

std::uint32_t HeadlessRenderer::PixelAtDesign(Vec2 designPoint) const
{
    if (!canvas) {
        return 0;
    }
    // Floor, not a cast: -0.3 becomes -1, outside the image, while a cast would give pixel 0.
    const Vec2 out = fit.ToOutput(designPoint);
    return canvas->PixelAt(static_cast<int>(std::floor(out.x)), static_cast<int>(std::floor(out.y)));
}

bool HeadlessRenderer::SavePng(const std::filesystem::path& path) const
{
    return canvas && canvas->SavePng(path);
}

} // namespace render
