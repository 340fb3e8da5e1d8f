// A template to make copies of: a name and the code that builds one copy's
// components and children. Instantiate places the copy under a parent with
// scale 1 and the template's own placement, like the rows of a list.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/SceneObject.h"

namespace ui {

class Prefab {
public:
    using Builder = std::function<void(engine::SceneObject& root)>;

    Prefab() = default;
    Prefab(std::string name, Builder builder)
        : name(std::move(name))
        , builder(std::move(builder))
    {
    }

    const std::string& Name() const { return name; }
    explicit operator bool() const { return static_cast<bool>(builder); }
    engine::SceneObject& Instantiate(engine::SceneObject* parent) const;

private:
    std::string name;
    Builder builder;
};

} // namespace ui
