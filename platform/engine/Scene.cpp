// A loaded scene and its root objects.
#include "platform/engine/Scene.h"

#include "platform/engine/SceneObject.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex)
    : name(std::move(name))
    , buildIndex(buildIndex)
{
}

// Defined here, where SceneObject is a complete type, because destroying the owned roots needs its
// full definition.
Scene::~Scene() = default;

SceneObject* Scene::FindRoot(std::string_view rootName) const
{
    for (const auto& root : roots) {
        if (root->Name() == rootName && !root->IsBeingDestroyed()) {
            return root.get();
        }
    }
    return nullptr;
}

// Includes roots that are being destroyed, which FindRoot skips. The scene keeps ownership of
// them.
std::vector<SceneObject*> Scene::RootObjects() const
{
    std::vector<SceneObject*> result;
    result.reserve(roots.size());
    for (const auto& root : roots) {
        result.push_back(root.get());
    }
    return result;
}

} // namespace engine
