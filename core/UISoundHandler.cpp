// The click sound of a button.
#include "core/UISoundHandler.h"

#include "core/Logger.h"
#include "core/SoundPlayer.h"
#include "platform/ui/widgets/Button.h"

// Connects a button's click to the player's click sound. Attach runs on waking and again on start;
// the handle it keeps turns the second call into a no-op, so the listener is added only once.
bool UISoundHandler::Attach()
{
    if (clicked) {
        return true;
    }
    ui::Button* const target = GetComponent<ui::Button>();
    if (target == nullptr) {
        return false;
    }
    clicked = target;
    listener = target->onClick.AddListener([this] { OnClick(); });
    return true;
}

void UISoundHandler::Wake()
{
    Attach();
}

void UISoundHandler::Start()
{
    if (!Attach()) {
        Logger::LogWarning("UISoundHandler: no button on " + Object().Name());
    }
}

void UISoundHandler::OnDestroy()
{
    // The button may have gone first, and then there is no listener left to remove.
    if (ui::Button* const target = clicked.Get()) {
        target->onClick.RemoveListener(listener);
    }
}

void UISoundHandler::OnClick()
{
    Logger::Log("UISoundHandler: clicked " + Object().Name());
    SoundPlayer::instance().ButtonClicked();
}
