// An object of a scene: a name, an active flag, a parent and children, and the
// components that give it behaviour. The object owns its components and its
// children; everything else reaches it through a weak Handle.
//
//     auto& game = engine::SceneObject::Create("Game");
//     game.MarkPersistent();                       // survives scene loads
//     game.AddComponent<RoutineStartHandler>();    // wakes and enables at once
//     engine::Handle<engine::SceneObject> popup = engine::SceneObject::Find("Canvas/Popup");
//     if (popup) { popup->SetActive(false); }
//
// Destroy() asked for during a frame (or inside any engine callback) takes
// effect at the end of the frame; asked for between frames, at once. Then the
// object and its children are disabled, then destroyed, and their handles read
// as gone. Until then the object stays reachable through its handles, but
// Find and FindChild skip it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Lifetime.h"
#include "platform/engine/VisualEpoch.h"

namespace engine {

class Engine;
class Scene;

class SceneObject : public Lifetime {
public:
    // Only the engine makes objects; use Create.
    class Key {
        friend class SceneObject;
        Key() = default;
    };
    SceneObject(Key, Engine& engine, std::string name);
    ~SceneObject();

    // Makes an object under parent, or as a root of the active scene.
    static SceneObject& Create(std::string name, SceneObject* parent = nullptr);
    // Finds an active-scene or persistent object by name or by a path of names
    // from a root ("Canvas/Dialogs/Popup"). Objects being destroyed are skipped.
    static SceneObject* Find(std::string_view path);

    const std::string& Name() const { return name; }
    void SetName(std::string newName) { name = std::move(newName); }
    // Unique for the engine's run; stable for the object's life.
    int InstanceId() const { return instanceId; }

    SceneObject* Parent() const { return parent; }
    // Moves the object under newParent, or to the roots of its scene when null.
    void SetParent(SceneObject* newParent);
    SceneObject* Root();
    std::size_t ChildCount() const { return children.size(); }
    SceneObject& GetChild(std::size_t index) const { return *children.at(index); }
    SceneObject* FindChild(std::string_view childName) const;
    // A path of names below this object ("Body/ring_one").
    SceneObject* FindPath(std::string_view path) const;

    bool IsActiveSelf() const { return activeSelf; }
    bool IsActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool active);

    // Keeps this object's root across scene loads.
    void MarkPersistent();
    bool IsPersistent() const;
    Scene* GetScene() const { return scene; }

    void Destroy();
    void DestroyChildren();
    bool IsBeingDestroyed() const { return destroying || destroyRequested; }

    Handle<SceneObject> GetHandle() { return Handle<SceneObject>(this); }

    // Adds a component; when the object is active it wakes and enables at once.
    template <class T, class... Args>
    requires std::derived_from<T, Component> T& AddComponent(Args&&... args)
    {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        Attach(std::move(component));
        return added;
    }
    // The first component of type T (or derived from it), or null.
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren() const;
    // Every component of type T (or derived from it) in order, cached like
    // GetComponent; the list is good until the object's components change.
    template <class T> const std::vector<Component*>& ComponentsOf() const;
    std::size_t ComponentCount() const { return components.size(); }
    Component& GetComponentAt(std::size_t index) const { return *components.at(index); }

private:
    friend class Engine;
    friend class Component;

    void Attach(std::unique_ptr<Component> component);
    void RefreshActive();
    std::unique_ptr<SceneObject> Extract(SceneObject& child);
    // Called whenever the component list or a component's dying flag changes.
    void ForgetLookups()
    {
        lookups.clear();
        listLookups.clear();
        VisualEpoch::Bump();
    }

    Engine& engine;
    std::string name;
    int instanceId;
    SceneObject* parent = nullptr;
    Scene* scene = nullptr;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool destroying = false;
    bool destroyRequested = false;
    std::vector<std::unique_ptr<Component>> components;
    std::vector<std::unique_ptr<SceneObject>> children;
    // Results of GetComponent by type, so repeated lookups skip the casts.
    struct Lookup {
        const std::type_info* type;
        void* found;
    };
    mutable std::vector<Lookup> lookups;
    struct ListLookup {
        const std::type_info* type;
        std::vector<Component*> found;
    };
    mutable std::vector<ListLookup> listLookups;
};

template <class T> T* SceneObject::GetComponent() const
{
    // Identity of the type_info object only: a miss falls back to the scan.
    const std::type_info* type = &typeid(T);
    for (const Lookup& lookup : lookups) {
        if (lookup.type == type) {
            return static_cast<T*>(lookup.found);
        }
    }
    T* result = nullptr;
    for (const auto& component : components) {
        if (auto* typed = dynamic_cast<T*>(component.get()); typed != nullptr && !component->destroying) {
            result = typed;
            break;
        }
    }
    lookups.push_back(Lookup{ type, result });
    return result;
}

template <class T> const std::vector<Component*>& SceneObject::ComponentsOf() const
{
    const std::type_info* type = &typeid(T);
    for (const ListLookup& lookup : listLookups) {
        if (lookup.type == type) {
            return lookup.found;
        }
    }
    ListLookup& made = listLookups.emplace_back(ListLookup{ type, {} });
    for (const auto& component : components) {
        if (dynamic_cast<T*>(component.get()) != nullptr && !component->destroying) {
            made.found.push_back(component.get());
        }
    }
    return made.found;
}

template <class T> T* SceneObject::GetComponentInChildren() const
{
    if (T* own = GetComponent<T>(); own != nullptr) {
        return own;
    }
    for (const auto& child : children) {
        if (T* found = child->GetComponentInChildren<T>(); found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

template <class T> T* Component::GetComponent() const
{
    return object->GetComponent<T>();
}

} // namespace engine
