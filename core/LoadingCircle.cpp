// The spinner's turn.
#include "core/LoadingCircle.h"

#include <cmath>

#include "platform/engine/Time.h"
#include "platform/ui/core/RectTransform.h"

// Adds speed times frame time, so the turn rate does not depend on frame rate; fmod keeps the
// angle bounded.
void LoadingCircle::Update()
{
    ui::RectTransform& rect = ui::RectTransform::Of(Object());
    rect.SetRotation(
        std::fmod(rect.Rotation() + rotateSpeed * static_cast<float>(engine::Time::DeltaTime()), 360.0f));
}
