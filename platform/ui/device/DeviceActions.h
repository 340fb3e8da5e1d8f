// What the phone would hand to the system: the share sheet and opening a web
// address. On the desktop a share puts the text on the clipboard and is
// recorded; a web address opens with xdg-open, started with an argument list
// (never a shell, so no text is ever read as a command), or is only recorded
// when opening is switched off (the default: tests and headless runs; a
// window switches it on).
#pragma once

#include <string>
#include <vector>

namespace ui {

struct SharedText {
    std::string text;
    std::string subject;
};

class DeviceActions {
public:
    static void ShareText(const std::string& text, const std::string& subject);
    // Only http and https addresses are opened.
    static bool OpenUrl(const std::string& url);

    // Whether the screen may dim and lock while the game is idle. A desktop
    // window already keeps the screen on, so this is only recorded.
    static void SetScreenNeverSleeps(bool on);
    static bool ScreenNeverSleeps();

    static void SetLaunchingEnabled(bool on);
    static const std::vector<SharedText>& Shares();
    static const std::vector<std::string>& OpenedUrls();
    static void ClearRecords();
};

} // namespace ui
