// A loading indicator that shows time passing rather than real progress: its
// value climbs by `speed` percent a second, shown as "NN%" and on a filling
// bar, with its "loading" caption; from 100 on the caption goes and "Done"
// shows.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace ui {
class Image;
class Label;
} // namespace ui

class RadialProgress : public engine::Component {
public:
    // The term shown once the value reaches 100.
    static constexpr const char* DONE_TERM = "Done";

    engine::Handle<engine::SceneObject> LoadingText;
    engine::Handle<ui::Label> ProgressIndicator;
    engine::Handle<ui::Image> LoadingBar;
    // Percent per second.
    double speed = 0.0;
    double currentValue = 0.0;

protected:
    void Update() override;
};
