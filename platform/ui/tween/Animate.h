// Ready-made tweens of UI and world objects on the UiSystem's runner: move,
// scale and fade. Each tween's target is the component it animates, so
// Tweens::KillTarget(&component) stops them (without their completions), and
// a tween whose component is destroyed stops changing it.
#pragma once

#include "platform/render/Color.h"
#include "platform/render/Geometry.h"
#include "platform/render/world/Vec3.h"
#include "platform/ui/tween/Tween.h"

namespace render {
class SpriteRenderer;
class Transform;
} // namespace render

namespace ui {

class CanvasGroup;
class Graphic;
class RectTransform;

class Animate {
public:
    // Anchored position of a UI element.
    static TweenPtr Move(RectTransform& rect, render::Vec2 to, double duration);
    // World position of a scene object.
    static TweenPtr Move(render::Transform& transform, render::Vec3 to, double duration);
    static TweenPtr Scale(RectTransform& rect, float to, double duration);
    static TweenPtr Scale(render::Transform& transform, float to, double duration);
    static TweenPtr Fade(Graphic& graphic, float to, double duration);
    static TweenPtr Fade(CanvasGroup& group, float to, double duration);
    static TweenPtr Fade(render::SpriteRenderer& sprite, float to, double duration);
    static TweenPtr Colour(Graphic& graphic, render::Color to, double duration);
};

} // namespace ui
