// A loaded scene: its name, its build index and the root objects it owns.
// Persistent objects live in a scene of their own that is never unloaded.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

// What the scene-changed notification reports of a scene; a plain value, so it
// stays readable after the scene it describes is gone.
struct SceneInfo {
    std::string name;
    int buildIndex = -1;
};

class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name; }
    int BuildIndex() const { return buildIndex; }
    SceneInfo Info() const { return { name, buildIndex }; }

    std::size_t RootCount() const { return roots.size(); }
    SceneObject& GetRoot(std::size_t index) const { return *roots.at(index); }
    // The first root with this name that is not being destroyed, or null.
    SceneObject* FindRoot(std::string_view rootName) const;
    std::vector<SceneObject*> RootObjects() const;

private:
    friend class Engine;
    friend class SceneObject;
    friend class SceneLoader;

    std::string name;
    int buildIndex;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

} // namespace engine
