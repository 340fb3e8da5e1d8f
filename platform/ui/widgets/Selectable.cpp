// Interactable state and tint.
#include "platform/ui/widgets/Selectable.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/core/CanvasGroup.h"
#include "platform/ui/core/Graphic.h"

namespace ui {

namespace {
constexpr float PRESSED_SHADE = 0.78f;
constexpr float DISABLED_ALPHA = 0.5f;
} // namespace

void Selectable::SetInteractable(bool on)
{
    interactable = on;
    if (!on) {
        // Otherwise a press interrupted by disabling would still show as pressed after enabling
        // again.
        pressed = false;
    }
    ApplyTint();
}

bool Selectable::IsInteractable() const
{
    return interactable && CanvasGroup::InteractableAt(Object());
}

void Selectable::SetTargetGraphic(Graphic* graphic)
{
    target = graphic;
    baseKnown = false;
    ApplyTint();
}

void Selectable::Start()
{
    if (!target) {
        // Only fills in a missing target, so a graphic set before Start is kept.
        target = Object().GetComponent<Graphic>();
    }
    ApplyTint();
}

void Selectable::Update()
{
    // A canvas group above can change without telling this object, so the state is polled each
    // frame.
    ApplyTint();
}

void Selectable::ApplyTint()
{
    Graphic* graphic = target.Get();
    if (graphic == nullptr) {
        return;
    }
    // The untinted colour is captured once; reading it again after a tint would compound the
    // shade, 0.78 * 0.78 on a second press.
    if (!baseKnown) {
        baseColor = graphic->GetColor();
        baseKnown = true;
    }
    // Disabled wins over pressed.
    const int state = !IsInteractable() ? 2 : pressed ? 1 : 0;
    // Leaves the graphic's colour alone between state changes. shownState starts at -1, so the
    // first call applies a tint.
    if (state == shownState) {
        return;
    }
    shownState = state;
    render::Color tint = baseColor;
    if (state == 1) {
        tint = { baseColor.r * PRESSED_SHADE, baseColor.g * PRESSED_SHADE, baseColor.b * PRESSED_SHADE,
            baseColor.a };
    } else if (state == 2) {
        tint.a = baseColor.a * DISABLED_ALPHA;
    }
    graphic->SetColor(tint);
}

void Selectable::OnPointerDown(const PointerEvent& event)
{
    (void)event;
    // A press that begins while disabled never counts, even if the widget is enabled before
    // release.
    pressed = IsInteractable();
    ApplyTint();
}

void Selectable::OnPointerUp(const PointerEvent& event)
{
    (void)event;
    pressed = false;
    ApplyTint();
}

} // namespace ui
