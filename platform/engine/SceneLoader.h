// The scenes of the game: registered by name and build index with a builder
// that creates their objects in code, loaded one at a time as the only scene.
//
//     auto& scenes = engine::SceneLoader::Get();
//     scenes.Register("MainScene", 1, [](engine::Scene&) { BuildMainScene(); });
//     scenes.AddSceneChangedListener([](const engine::SceneInfo& from, const engine::SceneInfo& to) { ... });
//     scenes.Load("MainScene");                    // or scenes.Load(1)
//     auto load = scenes.LoadInBackground("MainScene");
//     load->SetAllowActivation(false);             // progress holds at 0.9
//
// A load asked for during a frame (from a component, a routine or a queued
// job) happens at the end of that frame, so the caller's scene outlives its
// call; a load asked for between frames happens at once.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoadOperation.h"

namespace engine {

class Engine;

class SceneLoader {
public:
    using Builder = std::function<void(Scene&)>;
    using SceneChangedListener = std::function<void(const SceneInfo& from, const SceneInfo& to)>;
    using ListenerId = int;

    explicit SceneLoader(Engine& engine);
    ~SceneLoader();

    static SceneLoader& Get();

    void Register(std::string name, int buildIndex, Builder builder);
    bool IsRegistered(std::string_view name) const;

    // Replaces the active scene (persistent objects stay). An unknown name or
    // index is logged and changes nothing; the result says whether it was known.
    bool Load(std::string_view name);
    bool Load(int buildIndex);
    std::shared_ptr<SceneLoadOperation> LoadInBackground(std::string_view name);
    std::shared_ptr<SceneLoadOperation> LoadInBackground(int buildIndex);
    // True from the request until the new scene is built and announced, so destroy
    // handlers running during an unload can tell and not load again.
    bool IsLoadPending() const { return !pending.empty() || activating; }

    Scene& ActiveScene() const { return *active; }
    const std::string& ActiveSceneName() const { return active->Name(); }
    int ActiveSceneIndex() const { return active->BuildIndex(); }
    Scene& PersistentScene() const { return *persistent; }

    // Called after the new scene's builder ran, so its root objects exist.
    ListenerId AddSceneChangedListener(SceneChangedListener listener);
    void RemoveSceneChangedListener(ListenerId id);

    // Frame loop hook: carries out the loads asked for during the frame.
    void ProcessPending();
    // Destroys every object, persistent ones too (engine shutdown).
    void UnloadAll();

private:
    struct Registration {
        std::string name;
        int buildIndex;
        Builder builder;
    };
    struct Request {
        const Registration* scene;
        std::shared_ptr<SceneLoadOperation> operation;
        bool background;
    };

    const Registration* FindByName(std::string_view name) const;
    const Registration* FindByIndex(int buildIndex) const;
    std::shared_ptr<SceneLoadOperation> Enqueue(
        const Registration* scene, bool background, std::string_view what);
    void Activate(const Registration& scene);
    void DestroyRoots(Scene& scene);

    Engine& engine;
    std::deque<Registration> registrations; // a deque keeps pointers to entries valid
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::deque<Request> pending;
    std::map<ListenerId, SceneChangedListener> listeners;
    ListenerId nextListenerId = 1;
    bool activating = false;
};

} // namespace engine
