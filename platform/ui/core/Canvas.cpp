// Canvas registry.
#include "platform/ui/core/Canvas.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/ui/core/RectTransform.h"

namespace ui {

namespace {
// Keeps one process-wide list of the enabled canvases, which both the lookup by name and the
// drawing order read. Canvases join it in OnEnable and leave in OnDisable, so a disabled canvas is
// not found and CreateIfNotFound makes another of the same name.
std::vector<Canvas*>& Enabled()
{
    static std::vector<Canvas*> canvases;
    return canvases;
}
double nextCreated = 1;
} // namespace

void Canvas::Wake()
{
    created = nextCreated++;
    RectTransform::Of(Object());
}

void Canvas::OnEnable()
{
    Enabled().push_back(this);
}

void Canvas::OnDisable()
{
    std::erase(Enabled(), this);
}

Canvas* Canvas::Find(std::string_view name)
{
    for (Canvas* canvas : Enabled()) {
        if (canvas->Object().Name() == name && !canvas->Object().IsBeingDestroyed()) {
            return canvas;
        }
    }
    return nullptr;
}

Canvas& Canvas::CreateIfNotFound(std::string_view name, int sortOrder, Persistence persistence)
{
    if (Canvas* found = Find(name)) {
        return *found;
    }
    engine::SceneObject& object = engine::SceneObject::Create(std::string(name));
    if (persistence == Persistence::KeepAcrossScenes) {
        object.MarkPersistent();
    }
    RectTransform::Of(object).Stretch();
    Canvas& canvas = object.AddComponent<Canvas>();
    canvas.SetSortOrder(sortOrder);
    return canvas;
}

std::vector<Canvas*> Canvas::InDrawingOrder()
{
    // Sorts a copy, so the registry keeps its enabling order. Canvases created 1, 2, 3 with sort
    // orders 5, 0, 5 come out as 2, 1, 3.
    std::vector<Canvas*> ordered = Enabled();
    std::stable_sort(ordered.begin(), ordered.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->created < b->created;
    });
    return ordered;
}

} // namespace ui
