// The popup toolkit's registry: popups fetched by name (made from a registered
// template on a named canvas when none exists), the global show/hide callback
// and the drawer callback, "is any popup on show", and the back button, which
// hides the most recently shown popup unless it blocks the back button.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/core/Prefab.h"
#include "platform/ui/popup/Drawer.h"
#include "platform/ui/popup/Popup.h"

namespace ui {

class PopupManager {
public:
    using PopupCallback = std::function<void(Popup& popup, PopupAction action)>;
    using DrawerCallback = std::function<void(DrawerAction action, const std::string& drawerName)>;

    // A live popup with this object name, or null.
    Popup* Get(std::string_view name) const;
    // Get, or make one from the template of that name on the named canvas
    // (made when missing); null when there is no such template.
    Popup* Fetch(std::string_view name, std::string_view canvasName);
    void RegisterTemplate(Prefab prefab);

    bool IsAnyPopupVisible() const;

    void SetPopupCallback(PopupCallback callback) { popupCallback = std::move(callback); }
    void SetDrawerCallback(DrawerCallback callback) { drawerCallback = std::move(callback); }

    // Called by popups and drawers.
    void Register(Popup& popup);
    void Unregister(Popup& popup);
    void NotifyAction(Popup& popup, PopupAction action);
    void NotifyDrawer(DrawerAction action, const std::string& name);
    // Once a frame; backPressed when the back key went down in it.
    void Update(bool backPressed);

private:
    std::vector<engine::Handle<Popup>> popups;
    std::map<std::string, Prefab, std::less<>> templates;
    PopupCallback popupCallback;
    DrawerCallback drawerCallback;
};

} // namespace ui
