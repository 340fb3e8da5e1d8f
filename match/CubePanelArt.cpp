// Building the cube panels' pieces.
#include "match/CubePanelArt.h"

#include "platform/ui/UiFactory.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/popup/Popup.h"

namespace {

// The buttons sit three in a row, so their words are set a little smaller than the toolkit's.
constexpr int BUTTON_FONT_SIZE = 36;

} // namespace

ui::Popup& CubePanelArt::Dialog(engine::SceneObject& parent, std::string name, render::Rect rect)
{
    // The background image's own object carries the popup component, so panel art and popup share
    // one object and one parent.
    ui::Image& background = ui::UiFactory::CreateImage(
        parent, std::move(name), rect, ui::UiFactory::Sprite("Images/ui/panel"), ui::ImageType::Sliced);
    return background.Object().AddComponent<ui::Popup>();
}

ui::Label& CubePanelArt::Caption(
    engine::SceneObject& parent, std::string name, render::Rect rect, std::string term, int fontSize)
{
    ui::Label& label = ui::UiFactory::CreateLabel(parent, std::move(name), rect, "", fontSize);
    label.SetTerm(std::move(term));
    return label;
}

ui::Button& CubePanelArt::Button(engine::SceneObject& parent, std::string name, render::Rect rect,
    std::string term, std::string_view sprite)
{
    // The button starts with a single space as its text, which the term then replaces.
    ui::Button& button = ui::UiFactory::CreateButton(parent, std::move(name), rect, " ", sprite);
    // The caption is found by the child name "Text". Without such a child the button is still
    // returned, but it gets neither the term nor the smaller font, so a renamed child would lose
    // both silently.
    if (auto* label = button.Object().FindChild("Text"); label != nullptr) {
        auto* text = label->GetComponent<ui::Label>();
        text->SetTerm(std::move(term));
        text->SetFontSize(BUTTON_FONT_SIZE);
    }
    return button;
}
