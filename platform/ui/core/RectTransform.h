// Placement of a UI element inside its parent element, in design pixels with
// y down: anchors (0..1 of the parent's box; (0,0) top-left), a pivot, the
// pivot's offset from the anchors and the size beyond them, and a scale about
// the pivot. Also the element's place among its siblings (drawing and layout
// order), kept here so reordering needs nothing of the engine.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/VisualEpoch.h"
#include "platform/render/Geometry.h"

namespace ui {

enum class Axis { Horizontal, Vertical };
enum class Edge { Left, Right, Top, Bottom };

class RectTransform : public engine::Component {
public:
    // The object's rect, added (stretched over its parent) when it has none.
    static RectTransform& Of(engine::SceneObject& object);

    render::Vec2 AnchorMin() const { return anchorMin; }
    render::Vec2 AnchorMax() const { return anchorMax; }
    void SetAnchors(render::Vec2 min, render::Vec2 max);
    render::Vec2 Pivot() const { return pivot; }
    void SetPivot(render::Vec2 newPivot)
    {
        engine::VisualEpoch::Set(engine::VisualLayer::Layout, pivot, newPivot);
    }
    render::Vec2 AnchoredPosition() const { return anchoredPosition; }
    void SetAnchoredPosition(render::Vec2 position)
    {
        engine::VisualEpoch::Set(engine::VisualLayer::Layout, anchoredPosition, position);
    }
    render::Vec2 SizeDelta() const { return sizeDelta; }
    void SetSizeDelta(render::Vec2 delta)
    {
        engine::VisualEpoch::Set(engine::VisualLayer::Layout, sizeDelta, delta);
    }
    float Scale() const { return scale; }
    void SetScale(float newScale) { engine::VisualEpoch::Set(engine::VisualLayer::Layout, scale, newScale); }
    render::Vec2 ScaleXY() const { return { scale * scaleX, scale }; }
    // A horizontal mirror factor (1 or -1) on top of the uniform scale.
    void SetScaleX(float factor) { engine::VisualEpoch::Set(engine::VisualLayer::Layout, scaleX, factor); }
    // Degrees counter-clockwise about the box's centre. Only the element's own
    // simple image turns (a spinner); its box, children and touches do not.
    float Rotation() const { return rotation; }
    void SetRotation(float degrees) { engine::VisualEpoch::Set(engine::VisualLayer::Ui, rotation, degrees); }

    // Shorthands: a fixed box at (x, y) from the parent's top-left; a box filling the parent.
    void SetTopLeftRect(float x, float y, float width, float height);
    void Stretch(float inset = 0.0f);

    // The box in the parent's unscaled space.
    render::Rect LocalRect() const;
    render::Vec2 Size() const;
    // The box on screen (design pixels), with every scale above applied.
    render::Rect ScreenRect() const;
    // The product of the scales from the root down to this element.
    float LossyScale() const;

    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    RectTransform* ParentRect() const;
    // Child elements in sibling order (only children with a RectTransform).
    std::vector<RectTransform*> Children() const;
    // The same, appended to out: a walk of the tree reuses one buffer.
    void AppendChildren(std::vector<RectTransform*>& out) const;
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    double SiblingKey() const { return siblingKey; }

    // Where an element lies on screen: what ScreenRect is made of. A walk down
    // the tree passes each frame to the children (FrameIn) instead of each
    // child working its way up again; the arithmetic is the same.
    struct Frame {
        render::Vec2 origin; // screen position of the element's top-left
        float scaleX;
        float scaleY;
        render::Vec2 size; // unscaled
    };
    Frame ScreenFrame() const;
    Frame FrameIn(const Frame& parent) const;
    static render::Rect RectOf(const Frame& frame);

protected:
    void Wake() override;

private:
    render::Rect LocalRectIn(render::Vec2 parent) const;
    void Place(
        render::Vec2 min, render::Vec2 max, render::Vec2 newPivot, render::Vec2 position, render::Vec2 delta);
    render::Vec2 ParentSize() const;

    render::Vec2 anchorMin{ 0, 0 };
    render::Vec2 anchorMax{ 1, 1 };
    render::Vec2 pivot{ 0.5f, 0.5f };
    render::Vec2 anchoredPosition;
    render::Vec2 sizeDelta;
    float scale = 1.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    double siblingKey = 0.0;
};

} // namespace ui
