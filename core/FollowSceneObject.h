// Keeps one world object at another's position, optionally holding some of
// its own coordinates (a shadow that follows a die along the table only).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/world/Vec3.h"

class FollowSceneObject : public engine::Component {
public:
    // The object that moves; this component's own when unset.
    engine::Handle<engine::SceneObject> follower;
    engine::Handle<engine::SceneObject> followed;
    bool excludeX = false;
    bool excludeY = false;
    bool excludeZ = false;
    // The position computed last.
    render::Vec3 cache;

protected:
    void Wake() override;
    void Update() override;
};
