// Sharing a text through the device layer.
#include "core/NativeShare.h"

#include "core/Logger.h"
#include "platform/ui/device/DeviceActions.h"

void NativeShare::ShareText(const std::string& text, const std::string& subject)
{
    ShareTextAndroid(text, subject);
}

void NativeShare::ShareTextAndroid(const std::string& text, const std::string& subject)
{
    // A send of plain text with EXTRA_TEXT and EXTRA_SUBJECT, through the chooser.
    Logger::Log(std::string("NativeShare: ") + std::string(ACTION_SEND) + " " + std::string(TEXT_TYPE) + ", "
        + std::string(CHOOSER_TITLE));
    ui::DeviceActions::ShareText(text, subject);
}
