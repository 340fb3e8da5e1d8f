// Mirrors a screen for the languages written right to left: every box placed
// from its parent's left edge is placed as far from the right edge instead,
// and left-aligned texts align right. It follows the current language, also
// for elements made after it started (the board cards). A branch marked with
// KeepLeftToRight keeps its own placement (the strip of scrolling pages), its
// children are still mirrored.
#pragma once

#include <map>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/text/TextLayout.h"

namespace ui {
class Label;
class RectTransform;
} // namespace ui

class KeepLeftToRight : public engine::Component { };

class RightToLeftLayout : public engine::Component {
public:
    // Lays the branch out for the current language now.
    void Apply();
    bool IsMirrored() const { return mirrored; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    struct Original {
        float x = 0.0f;
        ui::HorizontalAlign align = ui::HorizontalAlign::Left;
        bool hasLabel = false;
    };
    void Visit(engine::SceneObject& object, bool mirror);

    std::map<int, Original> originals;
    int subscription = 0;
    bool mirrored = false;
};
