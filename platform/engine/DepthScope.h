// Counts one engine callback in progress for as long as it lives; the engine
// defers destruction and scene loads while the count is above zero.
#pragma once

namespace engine {

class DepthScope {
public:
    explicit DepthScope(int& depth)
        : depth(depth)
    {
        ++depth;
    }
    ~DepthScope() { --depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    int& depth;
};

} // namespace engine
