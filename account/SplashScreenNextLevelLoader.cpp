/*
 * Loads the next scene with its activation held back, leaving the operation with the splash screen
 * to release later.
 */
#include "account/SplashScreenNextLevelLoader.h"

#include "platform/engine/SceneLoadOperation.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Wait.h"

engine::Routine SplashScreen::NextLevelLoader::Fetch()
{
    Screen().SetStatus(Screen().pleaseWaitText);
    const auto load = engine::SceneLoader::Get().LoadInBackground(NEXT_SCENE);
    load->SetAllowActivation(false);
    Screen().nextSceneLoad = load;
    // A held load stops short of done, so reaching 0.9 ends the wait too.
    while (!load->IsDone() && load->Progress() < LOADED_PROGRESS) {
        ReportProgress(static_cast<float>(load->Progress()));
        co_await engine::NextFrame();
    }
    ReportProgress(1.0f);
}
