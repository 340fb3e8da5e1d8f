// The progress of a background scene load. Progress climbs to 0.9 while the
// scene "loads" and stays there until activation is allowed; then the scene
// replaces the current one, progress reads 1 and the operation is done.
#pragma once

namespace engine {

class SceneLoadOperation {
public:
    double Progress() const { return progress; }
    bool IsDone() const { return done; }
    // True when the scene was not registered; the operation is then done at once.
    bool Failed() const { return failed; }

    bool AllowActivation() const { return allowActivation; }
    void SetAllowActivation(bool allow) { allowActivation = allow; }

private:
    friend class SceneLoader;

    double progress = 0.0;
    bool done = false;
    bool failed = false;
    bool allowActivation = true;
};

} // namespace engine
