// Scene objects: hierarchy, activation, persistence and lookup.
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace engine {
namespace {

// Splits "a/b/c" into "a" and "b/c"; a leading '/' is ignored.
std::pair<std::string_view, std::string_view> SplitFirst(std::string_view path)
{
    while (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    const auto slash = path.find('/');
    if (slash == std::string_view::npos) {
        return { path, {} };
    }
    // Only the first slash splits. "a//b" leaves "/b", whose slash the next call strips, and "a/"
    // leaves an empty rest, so it finds the same object as "a".
    return { path.substr(0, slash), path.substr(slash + 1) };
}

// Names need not be unique, so a root that matches first but has nothing at rest does not end the
// search: later roots of the same name get their turn, in list order.
SceneObject* FindInRoots(const Scene& scene, std::string_view first, std::string_view rest)
{
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        SceneObject& root = scene.GetRoot(i);
        if (root.Name() != first || root.IsBeingDestroyed()) {
            continue;
        }
        if (rest.empty()) {
            return &root;
        }
        if (SceneObject* found = root.FindPath(rest)) {
            return found;
        }
    }
    return nullptr;
}

// Each object holds its own scene pointer, so a move between scenes has to rewrite the whole
// subtree, parent before children. The field is private to SceneObject, which is why the write
// comes in as a lambda made inside a member function.
void SetScene(SceneObject& object, Scene* scene, auto& setter)
{
    setter(object, scene);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        SetScene(object.GetChild(i), scene, setter);
    }
}

} // namespace

SceneObject::SceneObject(Key, Engine& engine, std::string name)
    : engine(engine)
    , name(std::move(name))
    , instanceId(engine.NextInstanceId())
{
}

SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string name, SceneObject* parent)
{
    Engine& engine = Engine::Instance();
    auto object = std::make_unique<SceneObject>(Key{}, engine, std::move(name));
    // Taken before the unique_ptr moves into a list. The move passes on ownership only, so the
    // object keeps its address and the reference stays good.
    SceneObject& created = *object;
    VisualEpoch::Bump();
    if (parent != nullptr) {
        created.parent = parent;
        created.scene = parent->scene;
        // Copying is enough here: the new object's own flag starts true, so its effective state
        // equals the parent's, and it has no components yet that would need a Refresh.
        created.activeInHierarchy = parent->activeInHierarchy;
        // Made under an object that is being torn down: it goes with it, unwoken.
        created.destroying = parent->destroying;
        parent->children.push_back(std::move(object));
    } else {
        Scene& scene = engine.GetScenes().ActiveScene();
        created.scene = &scene;
        scene.roots.push_back(std::move(object));
    }
    return created;
}

// The active scene is searched before the persistent one, so it wins when both hold the path. An
// empty path, or one of slashes alone, gives null.
SceneObject* SceneObject::Find(std::string_view path)
{
    const auto [first, rest] = SplitFirst(path);
    if (first.empty()) {
        return nullptr;
    }
    auto& scenes = Engine::Instance().GetScenes();
    if (SceneObject* found = FindInRoots(scenes.ActiveScene(), first, rest)) {
        return found;
    }
    return FindInRoots(scenes.PersistentScene(), first, rest);
}

SceneObject* SceneObject::Root()
{
    SceneObject* root = this;
    while (root->parent != nullptr) {
        root = root->parent;
    }
    return root;
}

// Looks at direct children only and compares the whole name, so a '/' in childName is an ordinary
// character here, unlike in FindPath.
SceneObject* SceneObject::FindChild(std::string_view childName) const
{
    for (const auto& child : children) {
        if (child->name == childName && !child->IsBeingDestroyed()) {
            return child.get();
        }
    }
    return nullptr;
}

// Searches depth first and backs out of dead ends. For "Body/ring_one" with two children named
// "Body", the second is tried when the first has no "ring_one".
SceneObject* SceneObject::FindPath(std::string_view path) const
{
    const auto [first, rest] = SplitFirst(path);
    if (first.empty()) {
        return nullptr;
    }
    for (const auto& child : children) {
        if (child->name != first || child->IsBeingDestroyed()) {
            continue;
        }
        if (rest.empty()) {
            return child.get();
        }
        if (SceneObject* found = child->FindPath(rest)) {
            return found;
        }
    }
    return nullptr;
}

// Hands ownership to the caller: dropping the result destroys the child. The child must be in this
// list, and its scene pointer is left as it was for the caller to update.
std::unique_ptr<SceneObject> SceneObject::Extract(SceneObject& child)
{
    const auto it
        = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == &child; });
    assert(it != children.end());
    auto owned = std::move(*it);
    children.erase(it);
    owned->parent = nullptr;
    VisualEpoch::Bump();
    return owned;
}

void SceneObject::SetParent(SceneObject* newParent)
{
    if (newParent == parent || newParent == this || destroying) {
        return;
    }
    if (newParent != nullptr && newParent->destroying) {
        Log::Warning(
            "SceneObject '" + name + "' not moved under '" + newParent->name + "', which is being destroyed");
        return;
    }
    // Climbs from the new parent to its root. Meeting this object on the way means the move would
    // close a loop and cut the subtree off from its scene; where asserts are compiled out, the
    // return still refuses it.
    for (SceneObject* up = newParent; up != nullptr; up = up->parent) {
        assert(up != this && "an object cannot become a child of its own child");
        if (up == this) {
            return;
        }
    }
    // Keeps the object alive while it is in neither list. Without it, the erase below would
    // destroy the object whose method is running.
    std::unique_ptr<SceneObject> owned;
    if (parent != nullptr) {
        owned = parent->Extract(*this);
    } else {
        auto& roots = scene->roots;
        const auto it
            = std::find_if(roots.begin(), roots.end(), [&](const auto& r) { return r.get() == this; });
        assert(it != roots.end());
        owned = std::move(*it);
        roots.erase(it);
    }
    // A null parent means the roots of the scene the object is already in; otherwise it joins the
    // new parent's scene, which may be a different one.
    Scene* target = newParent != nullptr ? newParent->scene : scene;
    auto setter = [](SceneObject& each, Scene* s) { each.scene = s; };
    SetScene(*this, target, setter);
    if (newParent != nullptr) {
        parent = newParent;
        newParent->children.push_back(std::move(owned));
    } else {
        target->roots.push_back(std::move(owned));
    }
    VisualEpoch::Bump();
    // Has to follow the new parent link, which it reads. An active object moved under an inactive
    // parent is switched off here; if the effective state is the same, nothing is notified.
    RefreshActive();
}

void SceneObject::SetActive(bool active)
{
    if (activeSelf == active) {
        return;
    }
    // This is only the object's own wish. Under an inactive parent the flag is kept, but the
    // effective state stays false until the parent becomes active.
    activeSelf = active;
    RefreshActive();
}

void SceneObject::RefreshActive()
{
    const bool now = activeSelf && (parent == nullptr || parent->activeInHierarchy);
    if (now == activeInHierarchy) {
        return;
    }
    // Stored before the walks because each child reads its parent's flag to work out its own. A
    // child whose own flag is false stays inactive either way, so the walk stops there and its
    // subtree is not visited.
    activeInHierarchy = now;
    VisualEpoch::Bump();
    // Indexes: a call may add components or children while we walk.
    for (std::size_t i = 0; i < components.size(); ++i) {
        components[i]->Refresh();
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        children[i]->RefreshActive();
    }
}

// Works on the whole tree, since only roots sit in a scene's list: calling it on a grandchild
// moves the root and everything below it. A root already persistent or being torn down is left
// alone.
void SceneObject::MarkPersistent()
{
    SceneObject* root = Root();
    Scene& persistent = engine.GetScenes().PersistentScene();
    if (root->scene == &persistent || root->destroying) {
        return;
    }
    auto& roots = root->scene->roots;
    const auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& r) { return r.get() == root; });
    assert(it != roots.end());
    // Held here between the two lists, so that erasing the old entry does not destroy the tree.
    auto owned = std::move(*it);
    roots.erase(it);
    auto setter = [&](SceneObject& each, Scene*) { each.scene = &persistent; };
    SetScene(*root, &persistent, setter);
    persistent.roots.push_back(std::move(owned));
}

bool SceneObject::IsPersistent() const
{
    return scene == &engine.GetScenes().PersistentScene();
}

void SceneObject::Destroy()
{
    engine.RequestDestroy(*this);
}

void SceneObject::DestroyChildren()
{
    // Between frames a destroy takes effect at once and edits the child list
    // (a destroy handler may even take a sibling along), so walk handles to them.
    std::vector<Handle<SceneObject>> doomed;
    doomed.reserve(children.size());
    for (const auto& child : children) {
        doomed.push_back(child->GetHandle());
    }
    for (const auto& child : doomed) {
        // Reads null for a child that an earlier pass of this loop already took along.
        if (SceneObject* alive = child.Get()) {
            alive->Destroy();
        }
    }
}

void SceneObject::Attach(std::unique_ptr<Component> component)
{
    Component& attached = *component;
    attached.object = this;
    components.push_back(std::move(component));
    // Lookups cache misses as well as hits, so they are dropped before Refresh: a callback run
    // from there that asks for this component type must not get a remembered null.
    ForgetLookups();
    if (destroying) {
        // Marked dying and not refreshed, so type lookups skip it and it is not woken on an object
        // that is going away.
        attached.destroying = true;
        return;
    }
    attached.Refresh();
}

} // namespace engine
