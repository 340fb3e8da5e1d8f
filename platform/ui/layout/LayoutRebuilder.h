// Runs layout groups: every enabled one before each frame is drawn, or the
// ones in a branch at once when game code needs sizes in the same frame.
#pragma once

namespace ui {

class RectTransform;

class LayoutRebuilder {
public:
    static void ForceRebuildLayoutImmediate(RectTransform& root);
    static void RebuildAll();
};

} // namespace ui
