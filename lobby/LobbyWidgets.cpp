// Building the lobby's common pieces.
#include "lobby/LobbyWidgets.h"

#include "match/CubePanelArt.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/popup/Popup.h"

namespace {

// Assembles the lobby's dialogs, captions, buttons and message popups from two lower layers:
// CubePanelArt supplies panels, captions and text buttons, and UiFactory supplies the icon
// buttons. A message is built from the other pieces: Dialog makes the panel, Caption and Button
// fill it, and Bind connects the button to the popup's Hide. Taps are bound through handles, so a
// button that outlives its popup does nothing.
constexpr float TITLE_HEIGHT = 100.0f;
constexpr float CLOSE_SIDE = 90.0f;

} // namespace

// The title keeps a margin of 30 on both sides, so a dialog 800 wide gets a title 740 wide. An
// empty term creates no title label at all.
ui::Popup& LobbyWidgets::Dialog(engine::SceneObject& canvas, std::string name, render::Rect rect, std::string titleTerm)
{
    ui::Popup& popup = CubePanelArt::Dialog(canvas, std::move(name), rect);
    if (!titleTerm.empty()) {
        ui::Label& title = Caption(popup.Object(), "Title", { 30, 24, rect.w - 60, TITLE_HEIGHT }, std::move(titleTerm), 56);
        title.Settings().bold = true;
        title.SetColor(render::Color::Rgb(255, 214, 110));
    }
    return popup;
}

ui::Label& LobbyWidgets::Caption(
    engine::SceneObject& parent, std::string name, render::Rect rect, std::string term, int fontSize)
{
    return CubePanelArt::Caption(parent, std::move(name), rect, std::move(term), fontSize);
}

ui::Button& LobbyWidgets::Button(
    engine::SceneObject& parent, std::string name, render::Rect rect, std::string term, std::string_view sprite)
{
    return CubePanelArt::Button(parent, std::move(name), rect, std::move(term), sprite);
}

ui::Button& LobbyWidgets::IconButton(
    engine::SceneObject& parent, std::string name, render::Rect rect, std::string_view icon)
{
    ui::Button& button = ui::UiFactory::CreateButton(parent, std::move(name), rect, "", BUTTON_BLUE);
    // The width sets the inset on all four sides, so the icon stays centred and keeps its shape in
    // a square button: a side of 90 gives an inset of 16.2 and an icon of 57.6.
    const float inset = rect.w * 0.18f;
    // The icon is not a raycast target, so a tap on it reaches the button underneath.
    ui::UiFactory::CreateImage(button.Object(), "Icon", { inset, inset, rect.w - 2 * inset, rect.h - 2 * inset },
        ui::UiFactory::Sprite("Images/icons/" + std::string(icon)))
        .SetRaycastTarget(false);
    return button;
}

engine::Handle<ui::Popup> LobbyWidgets::Message(engine::SceneObject& canvas, std::string name, std::string term)
{
    // The panel is centred on the 1080 by 1920 lobby: (1080 - 800) / 2 = 140 and (1920 - 400) / 2
    // = 760.
    ui::Popup& popup = Dialog(canvas, std::move(name), { 140, 760, 800, 400 }, "");
    ui::Label& text = Caption(popup.Object(), "Text", { 40, 50, 720, 160 }, std::move(term), 44);
    text.Settings().wrap = true;
    ui::Button& ok = Button(popup.Object(), "OkButton", { 250, 250, 300, 110 }, "Ok");
    Bind<ui::Popup>(ok, popup.GetHandle<ui::Popup>(), &ui::Popup::Hide);
    return popup.GetHandle<ui::Popup>();
}

void LobbyWidgets::CloseButton(ui::Popup& popup, float width)
{
    // The width must be the popup's own, since the button is placed back from the right edge: a
    // width of 800 puts it at x = 694.
    ui::Button& close = IconButton(popup.Object(), "CloseButton", { width - CLOSE_SIDE - 16, 16, CLOSE_SIDE, CLOSE_SIDE }, "close");
    Bind<ui::Popup>(close, popup.GetHandle<ui::Popup>(), &ui::Popup::Hide);
}
