// The frame-rate lock.
#include "core/FPSLocker.h"

#include "platform/engine/Engine.h"

// Wake applies target once, and Update compares it with the engine's rate, so changing target at
// run time takes effect at the next Update.
void FPSLocker::Wake()
{
    engine::FrameTime& time = engine::Engine::Instance().GetTime();
    time.SetVSyncCount(0);
    time.SetTargetFrameRate(target);
}

void FPSLocker::Update()
{
    engine::FrameTime& time = engine::Engine::Instance().GetTime();
    if (time.TargetFrameRate() != target) {
        time.SetTargetFrameRate(target);
    }
}
