// Camera and sprite sizes to the log.
#include "core/FullScreenScript.h"

#include <fmt/format.h>

#include "platform/engine/Log.h"
#include "platform/render/world/Camera.h"
#include "platform/render/world/SpriteRenderer.h"

// Camera and sprite are looked up independently, so a missing one only leaves out its own log
// line.
void FullScreenScript::Wake()
{
    if (const render::Camera* const camera = render::Camera::Main()) {
        // This is half the view height in world units: a logged 5 means 10 units.
        engine::Log::Info(fmt::format("CamSize: {}", camera->OrthographicSize()));
    }
    if (const auto* const sprite = GetComponent<render::SpriteRenderer>()) {
        const render::Vec2 size = sprite->Size();
        engine::Log::Info(fmt::format("SpriteSize: {} x {}", size.x, size.y));
    }
}
