// A picture in a rect: a sprite (or a plain colour without one) drawn
// stretched, sliced in nine, or filled part-way; an override sprite shows in
// place of the sprite while set.
#pragma once

#include "platform/render/Sprite.h"
#include "platform/render/SpriteDraw.h"
#include "platform/ui/core/Graphic.h"

namespace ui {

enum class ImageType { Simple, Sliced, Filled };

class Image : public Graphic {
public:
    const render::Sprite& GetSprite() const { return sprite; }
    void SetSprite(render::Sprite newSprite)
    {
        engine::VisualEpoch::Set(engine::VisualLayer::Layout, sprite, std::move(newSprite));
    }
    const render::Sprite& OverrideSprite() const { return overrideSprite; }
    void SetOverrideSprite(render::Sprite newSprite)
    {
        engine::VisualEpoch::Set(engine::VisualLayer::Layout, overrideSprite, std::move(newSprite));
    }
    // The sprite that shows.
    const render::Sprite& ActiveSprite() const { return overrideSprite ? overrideSprite : sprite; }

    ImageType Type() const { return type; }
    void SetType(ImageType newType) { engine::VisualEpoch::Set(engine::VisualLayer::Ui, type, newType); }
    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float amount);
    void SetFillMethod(render::FillMethod method, render::FillOrigin origin = render::FillOrigin::Start);
    // Keeps the sprite's aspect inside the rect (Simple type).
    void SetPreserveAspect(bool on) { engine::VisualEpoch::Set(engine::VisualLayer::Ui, preserveAspect, on); }

    render::Vec2 PreferredSize() override;
    void Draw(render::Renderer& renderer, const render::Rect& screenRect, float groupAlpha) override;

private:
    render::Sprite sprite;
    render::Sprite overrideSprite;
    ImageType type = ImageType::Simple;
    float fillAmount = 1.0f;
    render::FillMethod fillMethod = render::FillMethod::Horizontal;
    render::FillOrigin fillOrigin = render::FillOrigin::Start;
    bool preserveAspect = false;
};

} // namespace ui
