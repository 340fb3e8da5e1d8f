// Tap and drag detection on a checker.
#include "match/DragHandler.h"

#include <chrono>
#include <string>

#include "core/Events.h"
#include "core/Logger.h"
#include "match/CheckerContainer.h"
#include "match/CheckerInfo.h"
#include "platform/engine/CrashReporter.h"
#include "platform/engine/Time.h"
#include "platform/render/world/Camera.h"
#include "platform/render/world/Collider2D.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/input/EventSystem.h"

namespace {

// The name is picked by the numeric value of `resident`, so the table must keep the enum's order
// and cover its values.
const char* KindName(const CheckerContainer* stack)
{
    static constexpr const char* KINDS[] = { "HOME", "GRAVE", "TARGET" };
    return stack != nullptr ? KINDS[static_cast<int>(stack->resident)] : "none";
}

// Overlap reports are switched on when a drag starts and off when it stops, so a checker at rest
// does not trigger drop areas through this switch. A null handle or a checker without a collider
// is passed over.
void ReportOverlaps(const engine::Handle<CheckerInfo>& checker, bool reports)
{
    if (checker == nullptr) {
        return;
    }
    if (auto* collider = checker->GetComponent<render::Collider2D>()) {
        collider->SetReportsOverlaps(reports);
    }
}

} // namespace

std::int64_t DragHandler::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(engine::Time::UtcNow().time_since_epoch())
        .count();
}

CheckerInfo* DragHandler::Checker() const
{
    return GetComponent<CheckerInfo>();
}

render::Vec3 DragHandler::PointerWorld() const
{
    // Without a main camera or UI system the world origin is returned, so callers get a position
    // in either case.
    const render::Camera* camera = render::Camera::Main();
    if (camera == nullptr || !ui::UiSystem::HasInstance()) {
        return {};
    }
    render::Vec3 world
        = camera->ScreenToWorldPoint(ui::UiSystem::Instance().GetEvents().PointerPosition(pointerId));
    world.z = 0.0f;
    return world;
}

void DragHandler::OnPointerDown(const ui::PointerEvent& event)
{
    const CheckerInfo* const checker = Checker();
    // A dead checker can be pressed whatever its stack says; another one needs a parent stack that
    // is draggable.
    if (checker == nullptr
        || !(checker->dead() || (checker->parent != nullptr && checker->parent->isDraggable()))) {
        return;
    }
    std::string over;
    int count = 0;
    for (const ui::RaycastHit& hit : ui::EventSystem::RaycastAll(event.position)) {
        // Hits in the world are skipped because the checker itself is one. A single UI hit is
        // enough to drop the press, so a button or panel lying over the board does not also pick
        // up a checker.
        if (hit.world) {
            continue;
        }
        ++count;
        over += hit.parentName.empty() ? ",[" + hit.name + "]"
                                       : ",[" + hit.name + " | " + hit.parentName + "]";
    }
    if (count > 0) {
        Logger::Log("DH: IsPointerOverUIObject: " + std::to_string(count) + ", " + over);
        engine::CrashReporter::Get().Log("PointersOverUiObjects: " + std::to_string(count) + ", " + over);
        return;
    }
    // The id is stored before PointerWorld is called, because that method reads the position of
    // this very pointer.
    pointerId = event.pointerId;
    touchRealStartPosition = PointerWorld();
    startPos = touchRealStartPosition;
    timeDown = NowMs();
    dragAttemptCalled = false;
    mouseDown = true;
}

void DragHandler::Update()
{
    if (!mouseDown) {
        return;
    }
    if (!dragAttemptCalled) {
        const std::int64_t elapsed = NowMs() - timeDown;
        if (elapsed > clickTimeOutMS) {
            Logger::Log("DH: AttemptingDrag: " + std::to_string(elapsed)
                + ", ClickMS: " + std::to_string(clickTimeOutMS));
            // Set before the event goes out, so one press asks once, and a later release no longer
            // counts as a tap even if the drag is refused.
            dragAttemptCalled = true;
            awaitingResponse = true;
            // The answer has to arrive while this call runs: handleEvent accepts a response just
            // while awaitingResponse is set, which keeps the answer to another checker's attempt
            // from starting a drag here.
            Events::ariseHandlers<Events::DRAG_ATTEMPT>(this);
            awaitingResponse = false;
        }
    }
    if (isDragging && movingChecker) {
        touchRealMovingPosition = PointerWorld();
        movingChecker->GetTransform().SetPosition(touchRealMovingPosition);
    }
}

void DragHandler::handleEvent(EventSender, int eventId, const std::any& data)
{
    if (eventId != Events::DRAG_ATTEMPT_RESPONSE || !mouseDown || isDragging || !awaitingResponse) {
        return;
    }
    // A refusal leaves the press open but without a drag, so the release that follows raises
    // neither a click nor DRAG_FINISHED.
    if (!Events::DataOf<Events::DRAG_ATTEMPT_RESPONSE>(data)) {
        Logger::Log("DH: Drag rejected");
        return;
    }
    const CheckerInfo* const checker = Checker();
    // The finger may rest on a lower checker of the stack, yet the one that is lifted is the
    // stack's last.
    movingChecker
        = checker != nullptr && checker->parent != nullptr ? checker->parent->GetLastChecker() : nullptr;
    if (!movingChecker) {
        return;
    }
    touchStartTime = NowMs();
    isDragging = true;
    if (render::SpriteRenderer* sprite = movingChecker->Sprite()) {
        sprite->SetSortingOrder(CheckerContainer::FLYING_ORDER);
    }
    ReportOverlaps(movingChecker, true);
}

void DragHandler::OnPointerUp(const ui::PointerEvent& event)
{
    if (!mouseDown) {
        return;
    }
    if (event.cancelled) {
        mouseDown = false;
        if (isDragging) {
            // The flag is raised just around EndDrag, as DRAG_FINISHED handlers read it while they
            // run; a cancelled press that had not become a drag ends without an event.
            releaseCancelled = true;
            EndDrag();
            releaseCancelled = false;
        }
        return;
    }
    if (!dragAttemptCalled && NowMs() - timeDown < clickTimeOutMS) {
        const CheckerInfo* const checker = Checker();
        const CheckerContainer* const stack = checker != nullptr ? checker->parent : nullptr;
        const std::string count = std::to_string(stack != nullptr ? stack->CountCheckers() : 0);
        Logger::Log(std::string("DH: CheckerClickedRes: ") + KindName(stack));
        Logger::Log(
            "DH: CheckerClickedHome: " + std::to_string(checker != nullptr ? checker->homeNumber : 0));
        Logger::Log("DH: CheckerClickedCount: " + count);
        Events::ariseHandlers<Events::CHECKER_CLICKED>(this);
        // Counted again after the handlers have run, so the two log lines show whether the click
        // took a checker off the stack.
        Logger::Log(
            "DH: CheckerClickedCount2: " + std::to_string(stack != nullptr ? stack->CountCheckers() : 0));
    }
    mouseDown = false;
    if (isDragging) {
        EndDrag();
    }
}

void DragHandler::EndDrag()
{
    dragAttemptCalled = false;
    timeDown = 0;
    // Following stops before DRAG_FINISHED is raised, so handlers find isDragging false and
    // overlap reports off. movingChecker is kept, so they can still see which checker was dragged.
    StopFollowing();
    Events::ariseHandlers<Events::DRAG_FINISHED>(this);
}

void DragHandler::StopFollowing()
{
    isDragging = false;
    ReportOverlaps(movingChecker, false);
}

void DragHandler::OnDisable()
{
    mouseDown = false;
    isDragging = false;
    EventHandlerComponent::OnDisable();
}
