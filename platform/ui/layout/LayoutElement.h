// Overrides what a layout group reads of one child: preferred sizes (negative:
// not set) and whether the child stays out of the layout altogether. Set the
// fields when adding it; a later change calls
// engine::VisualEpoch::Bump(engine::VisualLayer::Layout), or the layout does not run again.
#pragma once

#include "platform/engine/Component.h"

namespace ui {

class LayoutElement : public engine::Component {
public:
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    bool ignoreLayout = false;
};

} // namespace ui
