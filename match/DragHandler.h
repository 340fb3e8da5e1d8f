// The component on every checker that turns touches into events for the move controller: a
// release within 150 ms is a tap (CHECKER_CLICKED), a hold past it asks to drag (DRAG_ATTEMPT),
// and an accepted drag makes the top checker of the stack follow the finger until the release
// (DRAG_FINISHED). It only detects and reports; what a tap or drag does is the move controller's.
// A press that the input cancels (the app paused, the checker switched off) ends with
// DRAG_FINISHED while `releaseCancelled` is set, so the checker goes back to its place.
#pragma once

#include <cstdint>

#include "core/EventHandlerComponent.h"
#include "match/CheckerInfo.h"
#include "platform/render/world/Vec3.h"
#include "platform/ui/input/PointerHandlers.h"

class DragHandler : public EventHandlerComponent, public ui::PointerDownHandler, public ui::PointerUpHandler {
public:
    static constexpr std::int64_t CLICK_TIME_OUT_MS = 150;

    void OnPointerDown(const ui::PointerEvent& event) override;
    void OnPointerUp(const ui::PointerEvent& event) override;
    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

    // The move controller put the checker back: it no longer follows the finger.
    void StopFollowing();
    CheckerInfo* Checker() const;

    std::int64_t clickTimeOutMS = CLICK_TIME_OUT_MS;
    bool mouseDown = false;
    std::int64_t timeDown = 0;
    bool dragAttemptCalled = false;
    bool isDragging = false;
    bool releaseCancelled = false;
    engine::Handle<CheckerInfo> movingChecker;
    render::Vec3 touchRealStartPosition;
    render::Vec3 startPos;
    render::Vec3 touchRealMovingPosition;
    std::int64_t touchStartTime = 0;

protected:
    void Update() override;
    void OnDisable() override;

private:
    static std::int64_t NowMs();
    render::Vec3 PointerWorld() const;
    void EndDrag();

    int pointerId = 0;
    // Set while this handler's own DRAG_ATTEMPT is being answered: only that answer counts.
    bool awaitingResponse = false;
};
