// SDL drawing with a letterboxed design space.
#include "platform/render/sdl/SdlRenderer.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/render/sdl/EdgeScaledCopies.h"

namespace render {

namespace {
// A texture not drawn for this many frames is released; text images come and go.
constexpr std::uint64_t UNUSED_FRAMES_BEFORE_RELEASE = 120;

SDL_FRect ToSdl(const Rect& rect)
{
    return { rect.x, rect.y, rect.w, rect.h };
}
} // namespace

SdlRenderer::SdlRenderer(SdlRendererPtr renderer)
    : renderer(std::move(renderer))
{
    // The starting fit comes from the real output; UpdateOutputSize follows later changes unless
    // SetFixedFit is called.
    ReadOutputSize();
    fit.SetOutputSize({ static_cast<float>(outputSize.x), static_cast<float>(outputSize.y) });
    // Fills blend by their alpha; SDL's default draw mode would write translucent colours as they
    // are.
    SDL_SetRenderDrawBlendMode(this->renderer.get(), SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(this->renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        edgeCopies = std::make_unique<EdgeScaledCopies>();
    }
}

// Defined here because destroying edgeCopies needs the complete EdgeScaledCopies, which the header
// only declares. Members go in reverse order, so the textures in edgeCopies and uploaded are
// destroyed before the renderer they belong to.
SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::ReadOutputSize()
{
    SDL_GetRendererOutputSize(renderer.get(), &outputSize.x, &outputSize.y);
}

void SdlRenderer::UpdateOutputSize()
{
    // With a fixed fit nothing is read: outputSize keeps the band's own size from the constructor,
    // against which edgeCopies tests for edges.
    if (fixedFit) {
        return;
    }
    ReadOutputSize();
    if (outputSize.x != static_cast<int>(fit.OutputSize().x)
        || outputSize.y != static_cast<int>(fit.OutputSize().y)) {
        fit.SetOutputSize({ static_cast<float>(outputSize.x), static_cast<float>(outputSize.y) });
    }
}

void SdlRenderer::BeginFrame(Color clear)
{
    // Counted up before any draw, so that Upload stamps textures with this frame.
    ++frame;
    UpdateOutputSize();
    // A clip left from the last frame would cut the fill of the design area below.
    SDL_RenderSetClipRect(renderer.get(), nullptr);
    const Rect view = fit.Viewport();
    // An offset of up to half a pixel is taken as rounding, not as a bar.
    const bool letterboxed = view.x > 0.5f || view.y > 0.5f;
    // Bars in black, the design area in the clear colour; one pass when there are no bars.
    SDL_SetRenderDrawColor(renderer.get(), letterboxed ? 0 : clear.R8(), letterboxed ? 0 : clear.G8(),
        letterboxed ? 0 : clear.B8(), 255);
    SDL_RenderClear(renderer.get());
    if (letterboxed) {
        const SDL_FRect area = ToSdl(view);
        SDL_SetRenderDrawColor(renderer.get(), clear.R8(), clear.G8(), clear.B8(), 255);
        SDL_RenderFillRectF(renderer.get(), &area);
    }
}

void SdlRenderer::SetFixedFit(const ScreenFit& fixed)
{
    fit = fixed;
    fixedFit = true;
}

void SdlRenderer::FillRect(const Rect& dst, Color color)
{
    const SDL_FRect out = ToSdl(fit.ToOutput(dst));
    SDL_SetRenderDrawColor(renderer.get(), color.R8(), color.G8(), color.B8(), color.A8());
    SDL_RenderFillRectF(renderer.get(), &out);
}

// Finds or makes the native copy by Id and stamps it as used. The pointer stays owned by uploaded,
// good until EndFrame drops the entry. A failed upload stores nothing, so the next draw tries
// again.
SDL_Texture* SdlRenderer::Upload(const Texture& texture)
{
    auto found = uploaded.find(texture.Id());
    if (found == uploaded.end()) {
        SdlTexturePtr made(SDL_CreateTextureFromSurface(renderer.get(), texture.Surface()));
        if (!made) {
            engine::Log::Error("SdlRenderer: cannot upload " + texture.Name() + ": " + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(made.get(), SDL_BLENDMODE_BLEND);
        found = uploaded.emplace(texture.Id(), Uploaded{ std::move(made), frame }).first;
    }
    found->second.lastFrame = frame;
    return found->second.texture.get();
}

void SdlRenderer::DrawTexture(
    const Texture& texture, const Rect& src, const Rect& dst, Color tint, float angle)
{
    SDL_Texture* native = Upload(texture);
    if (native == nullptr) {
        return;
    }
    // The tint is state of the shared native texture, so it is set for every draw; otherwise the
    // previous draw's tint would stay.
    SDL_SetTextureColorMod(native, tint.R8(), tint.G8(), tint.B8());
    SDL_SetTextureAlphaMod(native, tint.A8());
    const SDL_Rect source{ static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
        static_cast<int>(std::lround(src.w)), static_cast<int>(std::lround(src.h)) };
    const SDL_FRect out = ToSdl(fit.ToOutput(dst));
    // True means the draw is dealt with, even when no part of it was visible. Rotated draws go
    // straight to SDL.
    if (angle == 0.0f && edgeCopies && edgeCopies->Draw(renderer.get(), texture, source, out, outputSize, tint)) {
        return;
    }
    if (angle == 0.0f) {
        SDL_RenderCopyF(renderer.get(), native, &source, &out);
    } else {
        SDL_RenderCopyExF(renderer.get(), native, &source, &out, angle, nullptr, SDL_FLIP_NONE);
    }
}

void SdlRenderer::SetClip(std::optional<Rect> clip)
{
    if (!clip) {
        SDL_RenderSetClipRect(renderer.get(), nullptr);
        return;
    }
    const Rect out = fit.ToOutput(*clip);
    const SDL_Rect rect{ static_cast<int>(std::floor(out.x)), static_cast<int>(std::floor(out.y)),
        static_cast<int>(std::ceil(out.w)), static_cast<int>(std::ceil(out.h)) };
    SDL_RenderSetClipRect(renderer.get(), &rect);
}

void SdlRenderer::EndFrame()
{
    SDL_RenderPresent(renderer.get());
    if (edgeCopies) {
        edgeCopies->EndFrame();
    }
    // Checked every 120 frames, and only entries unused for more than 120 go: one last drawn at
    // frame 119 is released at 240, one last drawn at 120 at 360.
    if (frame % UNUSED_FRAMES_BEFORE_RELEASE == 0) {
        std::erase_if(uploaded, [this](const auto& entry) {
            return frame - entry.second.lastFrame > UNUSED_FRAMES_BEFORE_RELEASE;
        });
    }
}

} // namespace render
