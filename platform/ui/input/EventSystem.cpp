// Raycasts and pointer routing.
#include "platform/ui/input/EventSystem.h"

#include <algorithm>
#include <optional>

#include "platform/engine/Log.h"
#include "platform/render/world/Camera.h"
#include "platform/render/world/Collider2D.h"
#include "platform/render/world/SpriteRenderer.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/core/CanvasGroup.h"
#include "platform/ui/core/Graphic.h"
#include "platform/ui/core/Mask.h"
#include "platform/ui/core/RectTransform.h"

namespace ui {

namespace {

// Finds the topmost object under a pointer, then looks for each kind of handler from that object
// up through its parents, so a press on a label can reach the button around it. Handle passes
// pointer events to Down, Move and Up, which share one Press per pointer: Down fixes the targets,
// Move may turn the press into a drag, and Up removes it and reports the end. CancelAll and
// CheckPresses end presses through Up as well. Targets are kept as handles and looked up again at
// each delivery, because callbacks can change the scene between events.
template <class H> engine::Component* FindHandler(engine::SceneObject* start)
{
    for (engine::SceneObject* at = start; at != nullptr; at = at->Parent()) {
        for (std::size_t i = 0; i < at->ComponentCount(); ++i) {
            engine::Component& component = at->GetComponentAt(i);
            if (dynamic_cast<H*>(&component) != nullptr && component.IsActiveAndEnabled()) {
                return &component;
            }
        }
    }
    return nullptr;
}

// Does nothing when the handle yields no component or one of another kind. It does not ask whether
// the component is still enabled, so a handler switched off during a press can still get its
// release.
template <class H, class Call>
void Deliver(const engine::Handle<engine::Component>& target, const char* what, Call call)
{
    if (engine::Component* component = target.Get()) {
        if (auto* handler = dynamic_cast<H*>(component)) {
            engine::RunGuarded(what, [&] { call(*handler); });
        }
    }
}

// Appends hits in drawing order, an object before its children, so the topmost comes last. The
// clip is passed by value, which keeps a mask's narrowing inside its own subtree.
void CollectUi(
    RectTransform& rect, render::Vec2 point, std::optional<render::Rect> clip, std::vector<RaycastHit>& hits)
{
    engine::SceneObject& object = rect.Object();
    // Stopping here drops the whole subtree, not just this object.
    if (!object.IsActiveInHierarchy() || object.IsBeingDestroyed() || !CanvasGroup::RaycastsAt(object)) {
        return;
    }
    const render::Rect screen = rect.ScreenRect();
    if (const auto* mask = object.GetComponent<Mask>(); mask != nullptr && mask->IsActiveAndEnabled()) {
        // Nested masks intersect: 0 to 100 and 50 to 150 leave 50 to 100. The mask's own graphics
        // are clipped as well.
        clip = clip ? clip->Intersect(screen) : screen;
    }
    if (!clip || clip->Contains(point)) {
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            auto* graphic = dynamic_cast<Graphic*>(&object.GetComponentAt(i));
            if (graphic != nullptr && graphic->IsActiveAndEnabled() && graphic->RaycastTarget()
                && graphic->Raycast(point)) {
                const engine::SceneObject* parent = object.Parent();
                hits.push_back(
                    { object.GetHandle(), object.Name(), parent != nullptr ? parent->Name() : "", false });
                // One hit per object is enough, however many of its graphics take the point.
                break;
            }
        }
    }
    // Children are visited even when the point misses this element, since they may lie outside its
    // box.
    for (RectTransform* child : rect.Children()) {
        CollectUi(*child, point, clip, hits);
    }
}

} // namespace

std::vector<RaycastHit> EventSystem::RaycastAll(render::Vec2 screenPoint)
{
    std::vector<RaycastHit> ui;
    for (Canvas* canvas : Canvas::InDrawingOrder()) {
        CollectUi(RectTransform::Of(canvas->Object()), screenPoint, std::nullopt, ui);
    }
    // Collected bottom to top, wanted topmost first.
    std::reverse(ui.begin(), ui.end());

    std::vector<std::pair<int, RaycastHit>> world;
    if (const render::Camera* camera = render::Camera::Main()) {
        const render::Vec3 at = camera->ScreenToWorldPoint(screenPoint);
        for (render::Collider2D* collider : render::Collider2D::EnabledColliders()) {
            if (collider->OverlapPoint({ at.x, at.y })) {
                engine::SceneObject& object = collider->Object();
                const auto* sprite = object.GetComponent<render::SpriteRenderer>();
                const engine::SceneObject* parent = object.Parent();
                // A collider without a sprite counts as order 0.
                world.push_back({ sprite != nullptr ? sprite->SortingOrder() : 0,
                    { object.GetHandle(), object.Name(), parent != nullptr ? parent->Name() : "", true } });
            }
        }
    }
    // Higher orders come first, so 0, 5, 2 becomes 5, 2, 0; equal orders keep the collider list's
    // order.
    std::stable_sort(
        world.begin(), world.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [order, hit] : world) {
        // World hits go behind the UI hits, so a UI element under the point wins over every
        // sprite.
        ui.push_back(std::move(hit));
    }
    return ui;
}

render::Vec2 EventSystem::PointerPosition(int pointerId) const
{
    const auto found = positions.find(pointerId);
    return found == positions.end() ? render::Vec2{} : found->second;
}

PointerEvent EventSystem::MakeEvent(int pointerId, render::Vec2 position, const Press* press) const
{
    PointerEvent event;
    event.pointerId = pointerId;
    event.position = position;
    if (press != nullptr) {
        event.pressPosition = press->pressPosition;
        // The step since the last handled position, which is why Move updates lastPosition only
        // after its events are made.
        event.delta = position - press->lastPosition;
        event.dragging = press->dragging;
        event.pressed = press->pressed;
    }
    if (const auto found = hovered.find(pointerId); found != hovered.end()) {
        event.hovered = found->second;
    }
    return event;
}

void EventSystem::Handle(const render::InputEvent& event)
{
    switch (event.kind) {
    case render::InputEventKind::PointerDown:
        Down(event.pointerId, event.position);
        break;
    case render::InputEventKind::PointerMove:
        Move(event.pointerId, event.position);
        break;
    case render::InputEventKind::PointerUp:
        Up(event.pointerId, event.position, false);
        break;
    // Text and keys go to the selected input wherever the pointer is, and are dropped when nothing
    // is selected.
    case render::InputEventKind::TextInput:
        Deliver<TextInputHandler>(
            selected, "OnTextInput", [&](TextInputHandler& h) { h.OnTextInput(event.text); });
        break;
    case render::InputEventKind::KeyDown:
        Deliver<TextInputHandler>(selected, "OnKey", [&](TextInputHandler& h) { h.OnKey(event.text); });
        break;
    default:
        break;
    }
}

void EventSystem::Hover(int pointerId, render::Vec2 position, engine::SceneObject* top)
{
    engine::Handle<engine::SceneObject>& current = hovered[pointerId];
    if (current.Get() == top) {
        return;
    }
    // Made before current changes, so the exit event still carries the old object as hovered; the
    // enter event is made afterwards and carries the new one.
    const PointerEvent event = MakeEvent(pointerId, position, nullptr);
    if (engine::SceneObject* old = current.Get()) {
        // Exit and enter are looked up separately, so moving between two children of one handler
        // gives it an exit and then an enter.
        Deliver<PointerExitHandler>(FindHandler<PointerExitHandler>(old), "OnPointerExit",
            [&](PointerExitHandler& h) { h.OnPointerExit(event); });
    }
    current = top != nullptr ? top->GetHandle() : engine::Handle<engine::SceneObject>();
    if (top != nullptr) {
        const PointerEvent entered = MakeEvent(pointerId, position, nullptr);
        Deliver<PointerEnterHandler>(FindHandler<PointerEnterHandler>(top), "OnPointerEnter",
            [&](PointerEnterHandler& h) { h.OnPointerEnter(entered); });
    }
}

void EventSystem::Down(int pointerId, render::Vec2 position)
{
    positions[pointerId] = position;
    if (presses.count(pointerId) != 0) {
        // A second down without an up cancels the earlier press first, so its handlers still get
        // their release.
        Up(pointerId, position, true);
    }
    const std::vector<RaycastHit> hits = RaycastAll(position);
    engine::SceneObject* top = hits.empty() ? nullptr : hits.front().object.Get();
    Hover(pointerId, position, top);

    // A press outside any text input finds none and so clears the selection; a press within the
    // selected one keeps it.
    engine::Component* input = FindHandler<TextInputHandler>(top);
    if (input != selected.Get()) {
        Select(input);
    }

    Press press;
    press.pressed = top != nullptr ? top->GetHandle() : engine::Handle<engine::SceneObject>();
    press.hadTarget = top != nullptr;
    // Each kind is searched on its own and may sit on a different ancestor, such as a click on a
    // row and a drag on the list around it.
    press.down = FindHandler<PointerDownHandler>(top);
    press.up = FindHandler<PointerUpHandler>(top);
    press.click = FindHandler<PointerClickHandler>(top);
    press.drag = FindHandler<DragHandler>(top);
    press.pressPosition = position;
    press.lastPosition = position;
    // Stored before OnPointerDown runs, so a handler asking IsPressed already sees this press.
    presses[pointerId] = press;
    const PointerEvent event = MakeEvent(pointerId, position, &presses[pointerId]);
    Deliver<PointerDownHandler>(
        press.down, "OnPointerDown", [&](PointerDownHandler& h) { h.OnPointerDown(event); });
}

void EventSystem::Move(int pointerId, render::Vec2 position)
{
    positions[pointerId] = position;
    auto found = presses.find(pointerId);
    if (found == presses.end()) {
        // Only the mouse hovers without a press.
        if (pointerId == 0) {
            const std::vector<RaycastHit> hits = RaycastAll(position);
            Hover(pointerId, position, hits.empty() ? nullptr : hits.front().object.Get());
        }
        return;
    }
    Press& press = found->second;
    const render::Vec2 moved = position - press.pressPosition;
    // Distance is measured from the press point and compared squared: a move of (6, 8) gives 100
    // and just starts a drag. Without a drag handler the press can travel any distance and stay a
    // click.
    if (!press.dragging && press.drag
        && moved.x * moved.x + moved.y * moved.y >= DRAG_THRESHOLD * DRAG_THRESHOLD) {
        press.dragging = true;
        // Lost for the rest of the press, even if the pointer comes back.
        press.eligibleForClick = false;
        const PointerEvent begin = MakeEvent(pointerId, position, &press);
        Deliver<DragHandler>(press.drag, "OnBeginDrag", [&](DragHandler& h) { h.OnBeginDrag(begin); });
    }
    if (press.dragging) {
        // The move that begins a drag also sends its first OnDrag.
        const PointerEvent drag = MakeEvent(pointerId, position, &press);
        Deliver<DragHandler>(press.drag, "OnDrag", [&](DragHandler& h) { h.OnDrag(drag); });
    }
    press.lastPosition = position;
    if (pointerId == 0) {
        const std::vector<RaycastHit> hits = RaycastAll(position);
        Hover(pointerId, position, hits.empty() ? nullptr : hits.front().object.Get());
    }
}

void EventSystem::Up(int pointerId, render::Vec2 position, bool cancelled)
{
    positions[pointerId] = position;
    auto found = presses.find(pointerId);
    if (found == presses.end()) {
        return;
    }
    // Copied and erased before any callback, so a handler that calls CancelAll cannot end the same
    // press twice.
    const Press press = found->second;
    presses.erase(found);
    PointerEvent event = MakeEvent(pointerId, position, &press);
    event.cancelled = cancelled;
    // The order is end of drag, pointer up, then click; a cancelled press gets the first two but
    // no click.
    if (press.dragging) {
        Deliver<DragHandler>(press.drag, "OnEndDrag", [&](DragHandler& h) { h.OnEndDrag(event); });
    }
    Deliver<PointerUpHandler>(press.up, "OnPointerUp", [&](PointerUpHandler& h) { h.OnPointerUp(event); });
    if (!cancelled && press.eligibleForClick && press.click) {
        const std::vector<RaycastHit> hits = RaycastAll(position);
        engine::SceneObject* top = hits.empty() ? nullptr : hits.front().object.Get();
        // The release point is cast again and must lead to the same click handler. Letting go over
        // another child of the same button still counts; sliding off it does not.
        if (FindHandler<PointerClickHandler>(top) == press.click.Get()) {
            Deliver<PointerClickHandler>(
                press.click, "OnPointerClick", [&](PointerClickHandler& h) { h.OnPointerClick(event); });
        }
    }
    // A finger that lifts leaves; the mouse stays where it is.
    if (pointerId != 0) {
        Hover(pointerId, position, nullptr);
        // Drops the entry, so lifted fingers do not pile up in the map.
        hovered.erase(pointerId);
    }
}

void EventSystem::CancelAll()
{
    // Up erases from presses, so the ids are gathered first instead of ending presses while
    // walking the map.
    std::vector<int> ids;
    for (const auto& [id, press] : presses) {
        ids.push_back(id);
    }
    for (const int id : ids) {
        Up(id, PointerPosition(id), true);
    }
}

void EventSystem::CheckPresses()
{
    std::vector<int> lost;
    for (const auto& [id, press] : presses) {
        const engine::SceneObject* object = press.pressed.Get();
        // An empty handle alone could mean either nothing pressed or a target since destroyed;
        // hadTarget tells them apart.
        if (!press.hadTarget) {
            // Pressed nothing: keep waiting for the release.
            continue;
        }
        if (object == nullptr || !object->IsActiveInHierarchy() || object->IsBeingDestroyed()) {
            lost.push_back(id);
        }
    }
    for (const int id : lost) {
        Up(id, PointerPosition(id), true);
    }
}

void EventSystem::Select(engine::Component* handler)
{
    if (handler == selected.Get()) {
        return;
    }
    // The old input is told while Selected still returns it, and the new one after the switch. A
    // null handler only deselects.
    Deliver<TextInputHandler>(selected, "OnDeselect", [](TextInputHandler& h) { h.OnDeselect(); });
    selected = handler;
    Deliver<TextInputHandler>(selected, "OnSelect", [](TextInputHandler& h) { h.OnSelect(); });
}

} // namespace ui
