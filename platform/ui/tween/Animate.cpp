// Component tweens: each setter goes through a weak handle.
#include "platform/ui/tween/Animate.h"

#include "platform/render/world/SpriteRenderer.h"
#include "platform/render/world/Transform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/CanvasGroup.h"
#include "platform/ui/core/Graphic.h"
#include "platform/ui/core/RectTransform.h"

namespace ui {

namespace {
// A tween of a value of component T from its current value to `to`.
template <class T, class V, class Get, class Set>
TweenPtr Of(T& component, V to, double duration, Get get, Set set)
{
    // The step function holds a handle, not the reference: once the component is gone, Get yields
    // null and steps change nothing. The tween itself still runs to its end, callbacks included,
    // unless it is killed.
    engine::Handle<T> target = component.template GetHandle<T>();
    // Read when the tween is made, not at its first step. If alpha is 0.2 now and something sets
    // 0.8 during a delay, the fade still starts from 0.2.
    const V from = get(component);
    TweenPtr tween = std::make_shared<Tween>(duration, [target, from, to, set](float t) {
        if (T* live = target.Get()) {
            set(*live, from, to, t);
        }
    });
    // Just an address to compare with; it does not keep the component alive.
    tween->SetTarget(&component);
    // The caller gets a tween that the runner already has, so delay, ease and loops should be set
    // right away, before it is stepped.
    return UiSystem::Instance().GetTweens().Add(tween);
}

// Does not clamp t, so an easing that overshoots carries the value past its goal: from 0 to 10, a
// t of 1.1 gives 11.
float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
} // namespace

// Does not stop an earlier move of the same element; while both run, each writes both axes and the
// later write wins.
TweenPtr Animate::Move(RectTransform& rect, render::Vec2 to, double duration)
{
    return Of(
        rect, to, duration, [](RectTransform& r) { return r.AnchoredPosition(); },
        [](RectTransform& r, render::Vec2 a, render::Vec2 b, float t) {
            r.SetAnchoredPosition({ Lerp(a.x, b.x, t), Lerp(a.y, b.y, t) });
        });
}

// All three axes share one t, so the path is a straight line whatever the easing.
TweenPtr Animate::Move(render::Transform& transform, render::Vec3 to, double duration)
{
    return Of(
        transform, to, duration, [](render::Transform& r) { return r.Position(); },
        [](render::Transform& r, render::Vec3 a, render::Vec3 b, float t) {
            r.SetPosition({ Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t) });
        });
}

TweenPtr Animate::Scale(RectTransform& rect, float to, double duration)
{
    return Of(
        rect, to, duration, [](RectTransform& r) { return r.Scale(); },
        [](RectTransform& r, float a, float b, float t) { r.SetScale(Lerp(a, b, t)); });
}

// The start is taken from x alone, so an object scaled (2, 1, 1) is treated as having scale 2.
TweenPtr Animate::Scale(render::Transform& transform, float to, double duration)
{
    return Of(
        transform, to, duration, [](render::Transform& r) { return r.LocalScale().x; },
        [](render::Transform& r, float a, float b, float t) { r.SetUniformScale(Lerp(a, b, t)); });
}

TweenPtr Animate::Fade(Graphic& graphic, float to, double duration)
{
    return Of(
        graphic, to, duration, [](Graphic& g) { return g.GetColor().a; },
        [](Graphic& g, float a, float b, float t) { g.SetAlpha(Lerp(a, b, t)); });
}

TweenPtr Animate::Fade(CanvasGroup& group, float to, double duration)
{
    return Of(
        group, to, duration, [](CanvasGroup& g) { return g.Alpha(); },
        [](CanvasGroup& g, float a, float b, float t) { g.SetAlpha(Lerp(a, b, t)); });
}

TweenPtr Animate::Fade(render::SpriteRenderer& sprite, float to, double duration)
{
    return Of(
        sprite, to, duration, [](render::SpriteRenderer& s) { return s.GetColor().a; },
        [](render::SpriteRenderer& s, float a, float b, float t) { s.SetAlpha(Lerp(a, b, t)); });
}

// Alpha is blended together with red, green and blue, so this also fades when the alphas differ,
// and it competes with a Fade running on the same graphic.
TweenPtr Animate::Colour(Graphic& graphic, render::Color to, double duration)
{
    return Of(
        graphic, to, duration, [](Graphic& g) { return g.GetColor(); },
        [](Graphic& g, render::Color a, render::Color b, float t) {
            g.SetColor({ Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t) });
        });
}

} // namespace ui
