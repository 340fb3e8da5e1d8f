// A root of UI drawn over the world, covering the whole design screen; canvases
// are drawn by ascending sort order (then creation), so a higher order is on
// top and takes touches first. Found and created by name.
#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/VisualEpoch.h"

namespace ui {

enum class Persistence { SceneOnly, KeepAcrossScenes };

class Canvas : public engine::Component {
public:
    static constexpr int TOP_SORT_ORDER = 9999;

    // An enabled canvas whose object has this name, or null.
    static Canvas* Find(std::string_view name);
    // The named canvas, made (a root object with a full-screen rect) when missing.
    static Canvas& CreateIfNotFound(std::string_view name, int sortOrder = TOP_SORT_ORDER,
        Persistence persistence = Persistence::SceneOnly);
    // Enabled canvases, lowest sort order first.
    static std::vector<Canvas*> InDrawingOrder();

    int SortOrder() const { return sortOrder; }
    void SetSortOrder(int order) { engine::VisualEpoch::Set(engine::VisualLayer::Ui, sortOrder, order); }

protected:
    void Wake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int sortOrder = 0;
    double created = 0;
};

} // namespace ui
