// The countdown of the user's offer.
#include "match/OfferDoublePanel.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/Events.h"
#include "core/Logger.h"
#include "core/TimestampResolver.h"
#include "match/CubePanelArt.h"
#include "match/DoubleState.h"
#include "match/GameControllerView.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/popup/Popup.h"

namespace {

// The opponent's acceptance, as its device would send it.
constexpr int ACCEPTED = 1;

} // namespace

OfferDoublePanel::OfferDoublePanel()
    : EventHandlerComponent(true)
{
}

// Builds the popup first and puts the panel component on the popup's own scene object, so the
// reference returned lives as long as that object. The label starts with the full time, "00:11",
// which is also what Update shows at zero elapsed.
OfferDoublePanel& OfferDoublePanel::Create(engine::SceneObject& parent)
{
    ui::Popup& popup = CubePanelArt::Dialog(parent, "OfferDoublePanel", { 240, 760, 600, 360 });
    engine::SceneObject& object = popup.Object();
    auto& panel = object.AddComponent<OfferDoublePanel>();
    CubePanelArt::Caption(object, "Title", { 30, 40, 540, 80 }, "WaitingForAnswer", 44);
    auto& countdown = ui::UiFactory::CreateLabel(object, "timerText", { 30, 140, 540, 160 },
        RemainingText(std::int64_t{ DURATION_SECONDS } * 1000), 110);
    countdown.Settings().bold = true;
    panel.timerText = countdown;
    return panel;
}

// Rounds down to whole seconds and treats a negative rest as zero: 10999 ms gives "00:10", 65000
// ms gives "01:05".
std::string OfferDoublePanel::RemainingText(std::int64_t remainingMilliseconds)
{
    const std::int64_t seconds = std::max<std::int64_t>(remainingMilliseconds, 0) / 1000;
    return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

void OfferDoublePanel::handleEvent(EventSender, int eventId, const std::any&)
{
    // A first double and a redouble start the same countdown; a later one overwrites startTime and
    // so begins the full time again.
    if (eventId == Events::DOUBLE_CLICKED || eventId == Events::DOUBLE_OFFER_REDOUBLE_CLICKED) {
        startTime = TimestampResolver::GetServerCurrentTimestamp();
        timerStarted = true;
    }
}

void OfferDoublePanel::handleRemoteEvent(EventSender, int eventId, const std::any&)
{
    if (eventId == Events::O_DOUBLE_OFFER_RESPONSE) {
        Logger::Log("ODP: O_DOUBLE_OFFER_RESPONSE");
        timerStarted = false;
    } else if (eventId == Events::O_RESIGNED) {
        Logger::Log("ODP: O_RESIGNED");
        timerStarted = false;
    }
}

void OfferDoublePanel::Update()
{
    const auto match = GameMatchHooks::CurrentMatch();
    if (!timerStarted || !match || match->gameFinished) {
        return;
    }
    // Measured between two server stamps rather than summed per frame, so frames that were skipped
    // still count against the time.
    const std::int64_t elapsed = TimestampResolver::GetServerCurrentTimestamp() - startTime;
    const std::int64_t limit = std::int64_t{ duration } * 1000;
    // The limit itself still belongs to the countdown: with 11 seconds, 11000 ms shows "00:00" and
    // 11001 ms is the time-out.
    if (elapsed <= limit) {
        if (timerText) {
            timerText->SetText(RemainingText(limit - elapsed));
        }
        return;
    }
    Logger::LogWarning("ODP: EndOfOpponent timer");
    // Cleared before the event is raised, so the time-out runs once per offer and the next Update
    // returns at the top.
    timerStarted = false;
    const auto controller = GameMatchHooks::GameController();
    const auto cube = controller ? controller->GetDoubleState() : nullptr;
    // A missing controller or cube does not hold the acceptance back.
    if (!cube || !cube->IsOpponentTurn()) {
        Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFER_RESPONSE>(this, ACCEPTED);
    }
}
