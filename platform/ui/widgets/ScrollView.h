// A scrolling list: its content rect moves inside a viewport (a Mask) when
// dragged, vertically and/or horizontally, never past its ends. Positions are
// normalised as usual: vertical 1 is the top, 0 the bottom.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/core/Signal.h"
#include "platform/ui/input/PointerHandlers.h"

namespace ui {

class RectTransform;

class ScrollView : public engine::Component, public DragHandler {
public:
    void SetContent(RectTransform* content);
    void SetViewport(RectTransform* viewport);
    RectTransform* Content() const { return content.Get(); }
    bool vertical = true;
    bool horizontal = false;

    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float position);
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float position);
    void ScrollToTop() { SetVerticalNormalizedPosition(1.0f); }
    void ScrollToBottom() { SetVerticalNormalizedPosition(0.0f); }

    Signal<render::Vec2> onValueChanged;

    void OnDrag(const PointerEvent& event) override;

protected:
    void Update() override;

private:
    render::Vec2 Overflow() const;
    render::Vec2 Offset() const;
    void SetOffset(render::Vec2 offset);
    RectTransform& ViewportRect() const;

    engine::Handle<RectTransform> content;
    engine::Handle<RectTransform> viewport;
    render::Vec2 lastReported{ -1, -1 };
};

} // namespace ui
