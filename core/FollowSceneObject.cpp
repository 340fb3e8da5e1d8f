// Following a world object.
#include "core/FollowSceneObject.h"

#include "platform/render/world/Transform.h"

// Wake settles which object moves, then each Update copies the followed object's position to it,
// axis by axis.
void FollowSceneObject::Wake()
{
    if (!follower) {
        follower = Object().GetHandle();
    }
}

void FollowSceneObject::Update()
{
    engine::SceneObject* const mover = follower.Get();
    engine::SceneObject* const target = followed.Get();
    // Both handles are resolved anew each frame; when either object is gone, the follower stays
    // where it is.
    if (mover == nullptr || target == nullptr) {
        return;
    }
    render::Transform& moving = render::Transform::Of(*mover);
    const render::Vec3 own = moving.Position();
    cache = render::Transform::Of(*target).Position();
    // Excluded axes keep the follower's own value: own (1, 2, 3), followed (7, 8, 9) and excludeY
    // give (7, 2, 9).
    if (excludeX) {
        cache.x = own.x;
    }
    if (excludeY) {
        cache.y = own.y;
    }
    if (excludeZ) {
        cache.z = own.z;
    }
    moving.SetPosition(cache);
}
