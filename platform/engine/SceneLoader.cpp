// Scene registration, loading as the only scene, background loads and the
// scene-changed notification.
#include "platform/engine/SceneLoader.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/engine/DepthScope.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine {
namespace {

// Where a background load waits until it may replace the current scene.
constexpr double LOADED_PROGRESS = 0.9;

} // namespace

SceneLoader::SceneLoader(Engine& engine)
    : engine(engine)
    , active(std::make_unique<Scene>("", -1))
    , persistent(std::make_unique<Scene>("", -1))
{
}

SceneLoader::~SceneLoader() = default;

SceneLoader& SceneLoader::Get()
{
    return Engine::Instance().GetScenes();
}

void SceneLoader::Register(std::string name, int buildIndex, Builder builder)
{
    for (auto& registration : registrations) {
        if (registration.name == name) {
            // Updating in place keeps the address of the entry, so a load already queued stays
            // valid and builds with the new builder.
            registration.buildIndex = buildIndex;
            registration.builder = std::move(builder);
            return;
        }
    }
    registrations.push_back(Registration{ std::move(name), buildIndex, std::move(builder) });
}

bool SceneLoader::IsRegistered(std::string_view name) const
{
    return FindByName(name) != nullptr;
}

const SceneLoader::Registration* SceneLoader::FindByName(std::string_view name) const
{
    for (const auto& registration : registrations) {
        if (registration.name == name) {
            return &registration;
        }
    }
    return nullptr;
}

const SceneLoader::Registration* SceneLoader::FindByIndex(int buildIndex) const
{
    for (const auto& registration : registrations) {
        if (registration.buildIndex == buildIndex) {
            return &registration;
        }
    }
    return nullptr;
}

bool SceneLoader::Load(std::string_view name)
{
    return !Enqueue(FindByName(name), false, fmt::format("'{}'", name))->Failed();
}

bool SceneLoader::Load(int buildIndex)
{
    return !Enqueue(FindByIndex(buildIndex), false, fmt::format("with build index {}", buildIndex))->Failed();
}

std::shared_ptr<SceneLoadOperation> SceneLoader::LoadInBackground(std::string_view name)
{
    return Enqueue(FindByName(name), true, fmt::format("'{}'", name));
}

std::shared_ptr<SceneLoadOperation> SceneLoader::LoadInBackground(int buildIndex)
{
    return Enqueue(FindByIndex(buildIndex), true, fmt::format("with build index {}", buildIndex));
}

// Load and LoadInBackground both end up here. A failed lookup arrives as null and yields an
// operation that is already done, so callers get an object either way.
std::shared_ptr<SceneLoadOperation> SceneLoader::Enqueue(
    const Registration* scene, bool background, std::string_view what)
{
    auto operation = std::make_shared<SceneLoadOperation>();
    if (scene == nullptr) {
        Log::Error(fmt::format("Scene {} is not registered; nothing loaded", what));
        operation->failed = true;
        operation->done = true;
        return operation;
    }
    pending.push_back(Request{ scene, operation, background });
    // Only a plain load asked for outside callbacks, with nothing queued ahead of it, runs here
    // and is complete on return; otherwise the request waits for a later ProcessPending.
    if (!background && !engine.InCallback() && pending.size() == 1) {
        ProcessPending();
    }
    return operation;
}

void SceneLoader::ProcessPending()
{
    // Loads run in the order asked for; a background load that may not
    // activate yet holds back the ones behind it.
    while (!pending.empty()) {
        Request& request = pending.front();
        auto& operation = *request.operation;
        // A background load therefore takes at least two calls: the first raises progress to 0.9
        // and returns, and a later one activates the scene if that is allowed.
        if (request.background && operation.progress < LOADED_PROGRESS) {
            operation.progress = LOADED_PROGRESS;
            return;
        }
        if (!operation.allowActivation) {
            return;
        }
        // Both are copied out first, because pop_front destroys the request that holds them. Loads
        // queued while the scene is being activated are picked up by this same loop.
        const Registration* scene = request.scene;
        const auto finished = request.operation;
        pending.pop_front();
        Activate(*scene);
        finished->progress = 1.0;
        finished->done = true;
    }
}

void SceneLoader::DestroyRoots(Scene& scene)
{
    // Destroy handlers may create objects in the dying scene; those go too.
    while (scene.RootCount() > 0) {
        // The loop relies on DestroyNow taking the root out of the scene.
        engine.DestroyNow(scene.GetRoot(0));
    }
}

void SceneLoader::Activate(const Registration& registration)
{
    {
        const DepthScope scope(engine.callbackDepth);
        // The request has already left the queue, so this flag keeps IsLoadPending true for
        // destroy handlers, the builder and the listeners.
        activating = true;
        const SceneInfo from = active->Info();
        DestroyRoots(*active);
        active = std::make_unique<Scene>(registration.name, registration.buildIndex);
        // A builder that throws leaves the scene with what it had made so far; the scene still
        // becomes the active one and is announced.
        if (registration.builder) {
            RunGuardedDescribed([&] { return "building scene '" + registration.name + "'"; },
                [&] { registration.builder(*active); });
        }
        const SceneInfo to = active->Info();
        // Copied: a listener may add or remove listeners.
        const auto calls = listeners;
        // Listeners run in the order they were added, since ids grow and the map sorts by them.
        // One removed during the round is still called; one added waits for the next scene change.
        for (const auto& [id, listener] : calls) {
            RunGuardedDescribed(
                [&] { return std::string("scene-changed listener"); }, [&] { listener(from, to); });
        }
        activating = false;
    }
    engine.SettleAfterCall();
}

void SceneLoader::UnloadAll()
{
    {
        const DepthScope scope(engine.callbackDepth);
        DestroyRoots(*active);
        DestroyRoots(*persistent);
    }
    // The flush comes after the depth scope has closed, as destruction is deferred while the count
    // is above zero.
    engine.FlushDestroys();
    engine.CompactComponents();
    // Cleared last, so loads asked for by destroy handlers are dropped too; their operations stay
    // not done.
    pending.clear();
}

SceneLoader::ListenerId SceneLoader::AddSceneChangedListener(SceneChangedListener listener)
{
    const ListenerId id = nextListenerId++;
    listeners.emplace(id, std::move(listener));
    return id;
}

void SceneLoader::RemoveSceneChangedListener(ListenerId id)
{
    // An unknown or already removed id erases nothing.
    listeners.erase(id);
}

} // namespace engine
