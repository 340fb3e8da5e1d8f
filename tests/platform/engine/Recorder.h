// Test helpers: a component that records its lifecycle calls into a shared
// journal, so tests can compare the exact order of calls.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace engine::testing {

using Journal = std::vector<std::string>;

class Recorder : public Component {
public:
    Recorder(Journal& journal, std::string tag)
        : journal(journal)
        , tag(std::move(tag))
    {
    }

    int updates = 0;
    int physicsSteps = 0;

protected:
    void Wake() override { Note("wake"); }
    void OnEnable() override { Note("enable"); }
    void Start() override { Note("start"); }
    void Update() override
    {
        if (updates++ == 0) {
            Note("update");
        }
    }
    void PhysicsStep() override { ++physicsSteps; }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnAppPause(bool paused) override { Note(paused ? "pause" : "resume"); }

    void Note(const std::string& what) { journal.push_back(tag + ":" + what); }

private:
    Journal& journal;
    std::string tag;
};

} // namespace engine::testing
