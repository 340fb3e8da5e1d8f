// The timed loading indicator.
#include "core/RadialProgress.h"

#include <cmath>
#include <string>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"

namespace {

// Sums of frame times land a hair under whole numbers (0.5 s at 50% a second
// shows 25%, not 24%).
constexpr double WHOLE_TOLERANCE = 1e-6;

} // namespace

// Advances a value by frame time and mirrors it to whichever of the three linked parts exist; a
// missing one is skipped. Below 100 it writes the percentage and shows the caption, and from then
// on it holds still and shows the finished term. Setting currentValue back to 0 starts the run
// again.
void RadialProgress::Update()
{
    ui::Label* const indicator = ProgressIndicator.Get();
    engine::SceneObject* const caption = LoadingText.Get();
    if (currentValue < 100.0) {
        currentValue += speed * engine::Time::DeltaTime();
        if (indicator != nullptr) {
            // The finished term from an earlier run is dropped before plain text is written.
            if (!indicator->Term().empty()) {
                indicator->SetTerm({});
            }
            indicator->SetText(
                std::to_string(static_cast<int>(std::floor(currentValue + WHOLE_TOLERANCE))) + "%");
        }
        if (caption != nullptr) {
            caption->SetActive(true);
        }
    } else {
        if (caption != nullptr) {
            caption->SetActive(false);
        }
        // Compared first, so the term is set once rather than each frame.
        if (indicator != nullptr && indicator->Term() != DONE_TERM) {
            indicator->SetTerm(DONE_TERM);
        }
    }
    if (ui::Image* const bar = LoadingBar.Get()) {
        // The bar takes a fraction: 60 percent becomes 0.6.
        bar->SetFillAmount(static_cast<float>(currentValue / 100.0));
    }
}
