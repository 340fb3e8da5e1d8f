// Base of everything a canvas draws: a colour, whether it takes touches, and
// how it draws itself into its rect. Its rect is its object's RectTransform.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/VisualEpoch.h"
#include "platform/render/Color.h"
#include "platform/render/Renderer.h"

namespace ui {

class RectTransform;

class Graphic : public engine::Component {
public:
    render::Color GetColor() const { return color; }
    void SetColor(render::Color newColor)
    {
        engine::VisualEpoch::Set(engine::VisualLayer::Ui, color, newColor);
    }
    void SetAlpha(float alpha) { engine::VisualEpoch::Set(engine::VisualLayer::Ui, color.a, alpha); }
    bool RaycastTarget() const { return raycastTarget; }
    void SetRaycastTarget(bool on) { raycastTarget = on; }

    RectTransform& Rect() const;
    // Whether a touch at this screen point lands on the graphic (its rect by default).
    virtual bool Raycast(render::Vec2 screenPoint) const;
    // The size it would like in a layout; none (0) by default.
    virtual render::Vec2 PreferredSize() { return {}; }

    // groupAlpha is the product of the canvas groups above.
    virtual void Draw(render::Renderer& renderer, const render::Rect& screenRect, float groupAlpha) = 0;

protected:
    void Wake() override;

private:
    render::Color color;
    bool raycastTarget = true;
};

} // namespace ui
