// A horizontal slider: pressing or dragging on it sets the value from the
// pointer's place along it; a fill image and a handle show the value.
#pragma once

#include "platform/engine/Handle.h"
#include "platform/ui/core/Signal.h"
#include "platform/ui/widgets/Selectable.h"

namespace ui {

class Image;
class RectTransform;

class Slider : public Selectable, public DragHandler {
public:
    float Value() const { return value; }
    void SetValue(float newValue, Notify notify = Notify::Yes);
    void SetRange(float min, float max);
    float Min() const { return minValue; }
    float Max() const { return maxValue; }
    void SetWholeNumbers(bool on) { wholeNumbers = on; }
    // Normalised 0..1.
    float NormalizedValue() const;
    void SetParts(Image* fill, RectTransform* handle);

    Signal<float> onValueChanged;

    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;

protected:
    void Start() override;

private:
    void SetFromPointer(render::Vec2 position);
    void Show();

    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    bool wholeNumbers = false;
    engine::Handle<Image> fill;
    engine::Handle<RectTransform> handle;
};

} // namespace ui
