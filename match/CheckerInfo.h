// The component on each checker object: the stack that holds it, the point it was last placed on,
// its side, and its running flight.
#pragma once

#include "platform/engine/Component.h"
#include "platform/render/world/SpriteRenderer.h"
#include "platform/render/world/Transform.h"
#include "platform/ui/tween/Tween.h"

class CheckerContainer;

class CheckerInfo : public engine::Component {
public:
    // On the bar.
    bool dead() const;
    // Borne off.
    bool eaten() const;
    // Kills the running flight without completing it.
    void StopTween();
    bool IsFlying() const { return currentTween && currentTween->IsActive(); }

    render::Transform& GetTransform() { return render::Transform::Of(Object()); }
    render::SpriteRenderer* Sprite() const { return GetComponent<render::SpriteRenderer>(); }

    CheckerContainer* parent = nullptr;
    // 1 to 24 on a point, 0 on a bar, kept when borne off.
    int homeNumber = 0;
    bool isUserChecker = false;
    ui::TweenPtr currentTween;
};
