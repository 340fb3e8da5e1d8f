// Slider value and visuals.
#include "platform/ui/widgets/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/RectTransform.h"

namespace ui {

void Slider::SetRange(float min, float max)
{
    minValue = min;
    // Keeps the maximum at or above the minimum, as std::clamp requires: a range of 5 to 2 becomes
    // 5 to 5.
    maxValue = std::max(min, max);
    SetValue(value, Notify::No);
}

float Slider::NormalizedValue() const
{
    // An empty range gives 0 instead of dividing by zero.
    return maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0.0f;
}

void Slider::SetValue(float newValue, Notify notify)
{
    newValue = std::clamp(newValue, minValue, maxValue);
    if (wholeNumbers) {
        newValue = std::round(newValue);
    }
    if (newValue == value) {
        // The same value can still need redrawing after SetRange: 1 is full in 0..1 but a quarter
        // in 0..4.
        Show();
        return;
    }
    value = newValue;
    // Value and visuals are updated before listeners run, so they see the new state.
    Show();
    if (notify == Notify::Yes) {
        onValueChanged.Invoke(value);
    }
}

void Slider::SetParts(Image* newFill, RectTransform* newHandle)
{
    fill = newFill;
    handle = newHandle;
    Show();
}

void Slider::Start()
{
    Selectable::Start();
    Show();
}

void Slider::Show()
{
    if (Image* image = fill.Get()) {
        image->SetType(ImageType::Filled);
        image->SetFillAmount(NormalizedValue());
    }
    if (RectTransform* knob = handle.Get()) {
        const float t = NormalizedValue();
        // Both anchors sit at the same fraction, so the handle's place follows the value without
        // any pixel arithmetic.
        knob->SetAnchors({ t, 0.5f }, { t, 0.5f });
        knob->SetAnchoredPosition({ 0, 0 });
    }
}

void Slider::SetFromPointer(render::Vec2 position)
{
    if (!IsInteractable()) {
        return;
    }
    const render::Rect rect = RectTransform::Of(Object()).ScreenRect();
    // With the rect at x = 100 and 200 wide, a pointer at 150 gives 0.25, which is 2 in a range of
    // 0..8. Beyond either end it stays at that end.
    const float t = rect.w > 0 ? std::clamp((position.x - rect.x) / rect.w, 0.0f, 1.0f) : 0.0f;
    SetValue(minValue + t * (maxValue - minValue));
}

void Slider::OnPointerDown(const PointerEvent& event)
{
    // The base call records the press and its tint, which this override would otherwise lose.
    Selectable::OnPointerDown(event);
    SetFromPointer(event.position);
}

void Slider::OnDrag(const PointerEvent& event)
{
    SetFromPointer(event.position);
}

} // namespace ui
