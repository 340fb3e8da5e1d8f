// A one-line text entry: selected by a press, it takes typed text up to a
// length cap (in characters), Backspace removes the last character, Return
// submits. Edits call onValueChanged; leaving it calls onEndEdit, Return also
// onSubmit. It shows its text exactly as typed (no markup), or a placeholder
// when empty.
#pragma once

#include <string>

#include "platform/engine/Handle.h"
#include "platform/ui/core/Signal.h"
#include "platform/ui/widgets/Selectable.h"

namespace ui {

class Label;

class InputField : public Selectable, public TextInputHandler, public PointerClickHandler {
public:
    const std::string& Text() const { return text; }
    void SetText(std::string newText, Notify notify = Notify::Yes);
    // 0: no cap.
    void SetCharacterLimit(int limit) { characterLimit = limit; }
    int CharacterLimit() const { return characterLimit; }
    void SetLabels(Label* textLabel, Label* placeholder);
    bool IsFocused() const { return focused; }
    void Focus();
    void Blur();

    Signal<const std::string&> onValueChanged;
    Signal<const std::string&> onEndEdit;
    Signal<const std::string&> onSubmit;

    void OnPointerClick(const PointerEvent& event) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(const std::string& typed) override;
    void OnKey(const std::string& key) override;

protected:
    void Start() override;

private:
    void Show();

    std::string text;
    int characterLimit = 0;
    bool focused = false;
    engine::Handle<Label> textLabel;
    engine::Handle<Label> placeholder;
};

} // namespace ui
