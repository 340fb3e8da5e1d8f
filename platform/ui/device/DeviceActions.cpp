// Share and open-URL stand-ins; the browser is started with fork and exec.
#include "platform/ui/device/DeviceActions.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/engine/Log.h"
#include "platform/ui/device/Clipboard.h"

namespace ui {

namespace {
// Holds the process-wide records and switches that the calls below share through State().
// ShareText records and then copies to the clipboard; OpenUrl checks the scheme, records the
// address and starts the browser only when launching is on. The lists grow until ClearRecords,
// which leaves both switches alone.
struct Records {
    std::vector<SharedText> shares;
    std::vector<std::string> urls;
    bool screenNeverSleeps = false;
    bool launching = false;
};

Records& State()
{
    static Records records;
    return records;
}

void Launch(const std::string& url)
{
    const pid_t child = fork();
    if (child < 0) {
        engine::Log::Warning("DeviceActions: cannot start the browser");
        return;
    }
    if (child == 0) {
        // A grandchild runs the browser so that nobody is left to reap.
        if (fork() == 0) {
            execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
        }
        // The child comes here at once, the grandchild only if execlp fails. _exit keeps the
        // forked copy from running the parent's exit handlers or flushing its buffers.
        _exit(0);
    }
    // The wait is short, since the child does not wait for the browser, and it leaves no zombie.
    waitpid(child, nullptr, 0);
}
} // namespace

void DeviceActions::ShareText(const std::string& text, const std::string& subject)
{
    State().shares.push_back({ text, subject });
    Clipboard::SetText(text);
    engine::Log::Info("Share via: text copied to the clipboard");
}

bool DeviceActions::OpenUrl(const std::string& url)
{
    if (!url.starts_with("https://") && !url.starts_with("http://")) {
        engine::Log::Warning("DeviceActions: refused to open a non-web address");
        return false;
    }
    State().urls.push_back(url);
    if (State().launching) {
        Launch(url);
    }
    // True means the address was accepted and recorded, not that a browser opened.
    return true;
}

void DeviceActions::SetLaunchingEnabled(bool on)
{
    State().launching = on;
}

const std::vector<SharedText>& DeviceActions::Shares()
{
    return State().shares;
}

const std::vector<std::string>& DeviceActions::OpenedUrls()
{
    return State().urls;
}

void DeviceActions::SetScreenNeverSleeps(bool on)
{
    State().screenNeverSleeps = on;
}

bool DeviceActions::ScreenNeverSleeps()
{
    return State().screenNeverSleeps;
}

void DeviceActions::ClearRecords()
{
    State().shares.clear();
    State().urls.clear();
}

} // namespace ui
