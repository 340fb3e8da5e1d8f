// The backdrop fit.
#include "core/FullScreenBackground.h"

#include "platform/render/ScreenFit.h"
#include "platform/render/world/Camera.h"
#include "platform/render/world/SpriteRenderer.h"
#include "platform/render/world/Transform.h"

// Computes a separate scale for width and height from the camera's view and the sprite's size, so
// the sprite's proportions may change.
void FullScreenBackground::Wake()
{
    render::Transform& transform = render::Transform::Of(Object());
    transform.SetUniformScale(1.0f);
    const render::Camera* const camera = render::Camera::Main();
    const auto* const sprite = GetComponent<render::SpriteRenderer>();
    if (camera != nullptr && sprite != nullptr) {
        const render::Vec2 size = sprite->Size();
        // The orthographic size is half the view height: size 5 gives a view 10 units high, and a
        // sprite 4 high is scaled by 2.5.
        const float viewHeight = 2.0f * camera->OrthographicSize();
        if (size.x > 0 && size.y > 0) {
            const float viewWidth = viewHeight / render::DESIGN_HEIGHT * render::DESIGN_WIDTH;
            transform.SetLocalScale({ viewWidth / size.x, viewHeight / size.y, 1.0f });
        }
    }
    // Reached without a camera or sprite too; the scale then stays 1 and the fit is not tried
    // again.
    Destroy();
}
