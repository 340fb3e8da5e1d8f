// The easing formulas.
#include "platform/ui/tween/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

// Clamps the progress to 0..1 and shapes it with the chosen curve; the curves start at 0 and end
// at 1, but OutBack rises above 1 on the way.
float Easing::Apply(Ease ease, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::InOutQuad:
        // Two mirrored parabolas that meet at 0.5: 0.25 gives 0.125 and 0.75 gives 0.875.
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::OutCubic: {
        const float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Ease::InOutSine:
        return 0.5f * (1.0f - std::cos(std::numbers::pi_v<float> * t));
    case Ease::OutBack: {
        constexpr float OVERSHOOT = 1.70158f;
        const float u = t - 1.0f;
        // Already about 1.088 at t = 0.5, then it settles back to 1.
        return 1.0f + (OVERSHOOT + 1.0f) * u * u * u + OVERSHOOT * u * u;
    }
    }
    return t;
}

} // namespace ui
