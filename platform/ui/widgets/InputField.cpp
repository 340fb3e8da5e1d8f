// Text entry.
#include "platform/ui/widgets/InputField.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Label.h"

namespace ui {

int InputField::CharacterCount(const std::string& utf8)
{
    int count = 0;
    for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

std::string InputField::Truncate(const std::string& utf8, int limit)
{
    int count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (count == limit) {
                return utf8.substr(0, i);
            }
            ++count;
        }
    }
    return utf8;
}

void InputField::SetText(std::string newText, Notify notify)
{
    if (characterLimit > 0) {
        newText = Truncate(newText, characterLimit);
    }
    if (newText == text) {
        return;
    }
    text = std::move(newText);
    Show();
    if (notify == Notify::Yes) {
        onValueChanged.Invoke(text);
    }
}

void InputField::SetLabels(Label* newText, Label* newPlaceholder)
{
    textLabel = newText;
    placeholder = newPlaceholder;
    if (newText != nullptr) {
        newText->SetMode(TextMode::Plain);
    }
    Show();
}

void InputField::Start()
{
    Selectable::Start();
    Show();
}

void InputField::Show()
{
    if (Label* label = textLabel.Get()) {
        label->SetText(focused ? text + "|" : text);
    }
    if (Label* hint = placeholder.Get()) {
        hint->Object().SetActive(text.empty() && !focused);
    }
}

void InputField::Focus()
{
    if (UiSystem::HasInstance()) {
        UiSystem::Instance().GetEvents().Select(this);
    } else {
        OnSelect();
    }
}

void InputField::Blur()
{
    if (UiSystem::HasInstance() && UiSystem::Instance().GetEvents().Selected() == this) {
        UiSystem::Instance().GetEvents().Select(nullptr);
    } else if (focused) {
        OnDeselect();
    }
}

void InputField::OnPointerClick(const PointerEvent& event)
{
    (void)event;
    if (IsInteractable() && !focused) {
        Focus();
    }
}

void InputField::OnSelect()
{
    if (!IsInteractable()) {
        return;
    }
    focused = true;
    Show();
}

void InputField::OnDeselect()
{
    if (!focused) {
        return;
    }
    focused = false;
    Show();
    onEndEdit.Invoke(text);
}

void InputField::OnTextInput(const std::string& typed)
{
    if (!focused || !IsInteractable()) {
        return;
    }
    std::string added;
    for (const char c : typed) {
        // Line breaks and control characters do not belong in a one-line field.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            added += c;
        }
    }
    if (characterLimit > 0) {
        const int room = characterLimit - CharacterCount(text);
        if (room <= 0) {
            return;
        }
        added = Truncate(added, room);
    }
    if (!added.empty()) {
        SetText(text + added);
    }
}

void InputField::OnKey(const std::string& key)
{
    if (!focused) {
        return;
    }
    if (key == "Backspace" && !text.empty()) {
        std::size_t cut = text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        SetText(text.substr(0, cut));
    } else if (key == "Return") {
        onSubmit.Invoke(text);
        Blur();
    } else if (key == "Escape") {
        Blur();
    }
}

} // namespace ui
