// Popup registry and back button.
#include "platform/ui/popup/PopupManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/core/RectTransform.h"

namespace ui {

// Keeps handles to popups in registration order and answers lookups, the global callbacks and the
// back button from that list. A handle can outlive its popup, so readers test what it yields
// before use, and Update drops the dead ones once a frame. Fetch looks for a live popup first and
// instantiates a template only when there is none; it does not touch the list itself, which
// changes through Register and Unregister.
void PopupManager::Register(Popup& popup)
{
    popups.push_back(popup.GetHandle<Popup>());
}

void PopupManager::Unregister(Popup& popup)
{
    // Dead handles go in the same pass, and a popup registered twice loses both entries.
    std::erase_if(
        popups, [&](const engine::Handle<Popup>& handle) { return !handle || handle.Get() == &popup; });
}

Popup* PopupManager::Get(std::string_view name) const
{
    for (const auto& handle : popups) {
        // A popup already being destroyed is passed over, so Fetch makes a new one instead of
        // returning one about to vanish.
        if (Popup* popup = handle.Get();
            popup != nullptr && !popup->Object().IsBeingDestroyed() && popup->Name() == name) {
            return popup;
        }
    }
    return nullptr;
}

void PopupManager::RegisterTemplate(Prefab prefab)
{
    // Copied before the prefab is moved from. A template of the same name is replaced.
    const std::string name = prefab.Name();
    templates[name] = std::move(prefab);
}

Popup* PopupManager::Fetch(std::string_view name, std::string_view canvasName)
{
    if (Popup* existing = Get(name)) {
        return existing;
    }
    const auto found = templates.find(name);
    if (found == templates.end()) {
        engine::Log::Warning("PopupManager: no popup template " + std::string(name));
        return nullptr;
    }
    Canvas& canvas = Canvas::CreateIfNotFound(canvasName);
    engine::SceneObject& made = found->second.Instantiate(&canvas.Object());
    Popup* popup = made.GetComponent<Popup>();
    // The template need not carry a Popup, so once a template is found the result is not null.
    if (popup == nullptr) {
        popup = &made.AddComponent<Popup>();
    }
    return popup;
}

bool PopupManager::IsAnyPopupVisible() const
{
    for (const auto& handle : popups) {
        if (const Popup* popup = handle.Get(); popup != nullptr && popup->IsOnShow()) {
            return true;
        }
    }
    return false;
}

void PopupManager::NotifyAction(Popup& popup, PopupAction action)
{
    if (popupCallback) {
        engine::RunGuarded("Popup callback", [&] { popupCallback(popup, action); });
    }
}

void PopupManager::NotifyDrawer(DrawerAction action, const std::string& name)
{
    if (drawerCallback) {
        engine::RunGuarded("Drawer callback", [&] { drawerCallback(action, name); });
    }
}

void PopupManager::Update(bool backPressed)
{
    std::erase_if(popups, [](const engine::Handle<Popup>& handle) { return !handle; });
    if (!backPressed) {
        return;
    }
    Popup* top = nullptr;
    for (const auto& handle : popups) {
        Popup* popup = handle.Get();
        // A popup that is already hiding does not count, so a second press during its animation
        // goes to the one shown before it.
        if (popup != nullptr
            && (popup->State() == PopupState::Visible || popup->State() == PopupState::Showing)
            && popup->Object().IsActiveInHierarchy()
            && (top == nullptr || popup->ShownAt() > top->ShownAt())) {
            top = popup;
        }
    }
    // Only the top popup is asked: if it blocks or ignores the button, the press is dropped and
    // the popups below stay. Hide runs after the loop, so whatever it triggers cannot disturb the
    // iteration.
    if (top != nullptr && top->HidesOnBackButton() && !top->IsBackButtonBlocked()) {
        top->Hide();
    }
}

} // namespace ui
