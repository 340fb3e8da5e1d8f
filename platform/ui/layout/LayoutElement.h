// Overrides what a layout group reads of one child: preferred sizes (negative:
// not set) and whether the child stays out of the layout altogether.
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
