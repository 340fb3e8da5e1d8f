// Easing curves for tweens: progress 0..1 in, shaped progress out.
#pragma once

namespace ui {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, InOutSine, OutBack };

class Easing {
public:
    static float Apply(Ease ease, float t);
};

} // namespace ui
