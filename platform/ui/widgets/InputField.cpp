// Text entry.
#include "platform/ui/widgets/InputField.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Utf8.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Label.h"

namespace ui {

void InputField::SetText(std::string newText, Notify notify)
{
    // The cap is applied before the comparison, so text that differs only beyond the limit counts
    // as unchanged and calls no listener.
    if (characterLimit > 0) {
        newText = std::string(engine::Utf8::Prefix(newText, static_cast<std::size_t>(characterLimit)));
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
        // Plain mode keeps typed markup visible as characters instead of having it interpreted.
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
        // The caret is added to the label only; `text` never contains it, so listeners and Text()
        // do not see it.
        label->SetText(focused ? text + "|" : text);
    }
    if (Label* hint = placeholder.Get()) {
        hint->Object().SetActive(text.empty() && !focused);
    }
}

// `focused` is not set here but in OnSelect, which is called directly when there is no UiSystem to
// hold the selection.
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
        // Clears the selection only when this field holds it, so blurring does not deselect
        // another widget.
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
    // Makes onEndEdit fire once per focus, even if deselection is reported again.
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
        const auto used = static_cast<int>(engine::Utf8::CharacterCount(text));
        // Also covers text already longer than a limit lowered later, which would make the
        // subtraction below negative. With a limit of 5 and 3 characters used, typing "abcd" adds
        // "ab".
        if (used >= characterLimit) {
            return;
        }
        added = std::string(engine::Utf8::Prefix(added, static_cast<std::size_t>(characterLimit - used)));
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
        // Cuts at the start of the last character, not one byte back: "aé" is three bytes and is
        // cut to one, leaving "a".
        SetText(text.substr(0, engine::Utf8::PreviousStart(text, text.size())));
    } else if (key == "Return") {
        // Submitting comes before Blur, so onSubmit listeners run before onEndEdit ones.
        onSubmit.Invoke(text);
        Blur();
    } else if (key == "Escape") {
        Blur();
    }
}

} // namespace ui
