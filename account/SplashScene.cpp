/*
 * Builds the start-up screen in code: a main canvas with the artwork, progress display and texts,
 * and a second canvas with four dialogs that start hidden. Build creates the SplashScreen
 * controller and its References on one object, then stores handles to the labels, slider and
 * dialogs in the controller's fields, which is how the controller reaches them. Presses travel the
 * other way, from a dialog button through References. Controller finds the same object again by
 * its path, so the names used in both places must agree.
 */
#include "account/SplashScene.h"

#include <string>

#include "account/SplashScreen.h"
#include "core/Backgammon.h"
#include "core/References.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Slider.h"

namespace {

using ui::UiFactory;

// The design size that the rectangles in the main canvas and the dialogs' dimmed background are
// laid out for.
constexpr float WIDTH = 1080.0f;
constexpr float HEIGHT = 1920.0f;
const render::Color INK = render::Color::Rgb(255, 255, 255);
const render::Color SOFT_INK = render::Color::Rgb(214, 226, 214);

// The label is created empty and gets its text from the term. It is returned by reference so that
// callers can go on styling it or take its handle.
ui::Label& TermLabel(engine::SceneObject& parent, const char* name, render::Rect rect, const char* term,
    int fontSize, render::Color color = INK)
{
    ui::Label& label = UiFactory::CreateLabel(parent, name, rect, "", fontSize);
    label.SetColor(color);
    label.SetTerm(term);
    return label;
}

// press receives References at the moment of the click, so an entry holds no pointer to the
// scene's objects.
struct DialogButton {
    const char* term;
    const char* sprite;
    std::function<void(References&)> press;
};

// A dimmed screen with a box holding an icon, a title, a message and the buttons, side by side.
engine::Handle<engine::SceneObject> Dialog(engine::SceneObject& canvas, References& references,
    const char* name, const char* icon, const char* title, const char* message,
    const std::vector<DialogButton>& buttons)
{
    // The dimmed panel is the dialog's root and covers the full design area. The box is centred on
    // it: 80 pixels remain on the left and right, 520 above and below.
    ui::Image& dim
        = UiFactory::CreatePanel(canvas, name, { 0, 0, WIDTH, HEIGHT }, render::Color::Rgb(0, 0, 0, 170));
    engine::SceneObject& root = dim.Object();
    ui::Image& box = UiFactory::CreateImage(
        root, "Box", { 80, 520, 920, 880 }, UiFactory::Sprite("Images/ui/panel"), ui::ImageType::Sliced);
    engine::SceneObject& inside = box.Object();
    UiFactory::CreateImage(inside, "Icon", { 400, 50, 120, 120 }, UiFactory::Sprite(icon));
    TermLabel(inside, "Title", { 20, 200, 880, 90 }, title, 48).Settings().bold = true;
    ui::Label& text = TermLabel(inside, "Message", { 60, 310, 800, 360 }, message, 40, SOFT_INK);
    text.SetAlignment(ui::HorizontalAlign::Center, ui::VerticalAlign::Middle);
    const float gap = 40.0f;
    // Shares 840 pixels among the buttons and the gaps between them. Two buttons get (840 - 40) /
    // 2 = 400 each, at x 40 and 480; a single one gets all 840. The list must not be empty, as the
    // count is the divisor and size() - 1 would wrap around.
    const float width
        = (840.0f - gap * static_cast<float>(buttons.size() - 1)) / static_cast<float>(buttons.size());
    float x = 40.0f;
    for (const DialogButton& entry : buttons) {
        ui::Button& button
            = UiFactory::CreateButton(inside, entry.term, { x, 710, width, 130 }, " ", entry.sprite);
        if (auto* label = button.Object().GetComponentInChildren<ui::Label>()) {
            label->SetTerm(entry.term);
        }
        // The listener outlives this call, so it owns a copy of press and holds a handle instead
        // of the reference. A click after References is gone does nothing.
        button.onClick.AddListener([handle = references.GetHandle<References>(), press = entry.press] {
            if (handle) {
                press(*handle);
            }
        });
        x += width + gap;
    }
    // Hidden only after its contents are built; the returned handle is the way to show it later.
    root.SetActive(false);
    return root.GetHandle();
}

} // namespace

void SplashScene::Build(engine::Scene&)
{
    engine::SceneObject& canvas = ui::Canvas::CreateIfNotFound(CANVAS_NAME, CANVAS_ORDER).Object();
    UiFactory::CreateImage(
        canvas, "Background", { 0, 0, WIDTH, HEIGHT }, UiFactory::Sprite("Images/splash/background"));
    UiFactory::CreateImage(
        canvas, "Emblem", { 290, 360, 500, 500 }, UiFactory::Sprite("Images/splash/emblem"));
    TermLabel(canvas, "Title", { 40, 900, 1000, 120 }, "SplashTitle", 92).Settings().bold = true;
    TermLabel(canvas, "Subtitle", { 40, 1020, 1000, 70 }, "SplashSubtitle", 44, SOFT_INK);

    // Controller looks this object up by the name given here, so the two must change together.
    engine::SceneObject& controllerObject
        = UiFactory::CreateObject(canvas, "SplashScreen", { 0, 0, WIDTH, HEIGHT });
    SplashScreen& splash = controllerObject.AddComponent<SplashScreen>();
    References& references = controllerObject.AddComponent<References>();
    // Lets References restart the start-up without knowing SplashScreen; the handle makes the call
    // harmless once the controller is gone.
    references.splashScreenInitialize = [handle = splash.GetHandle<SplashScreen>()] {
        if (handle) {
            handle->InitializeAgain();
        }
    };

    splash.downloadStateText
        = TermLabel(canvas, "DownloadState", { 20, 1450, 1040, 70 }, SplashScreen::GETTING_VERSION_TERM, 34)
              .GetHandle<ui::Label>();
    ui::Slider& bar = UiFactory::CreateSlider(canvas, "Progress", { 140, 1550, 800, 50 }, 0.0f);
    // The bar counts in whole percent from 0 to 100, so progress must be set on that scale and not
    // as 0 to 1. It only displays and cannot be dragged.
    bar.SetRange(0.0f, 100.0f);
    bar.SetWholeNumbers(true);
    bar.SetInteractable(false);
    splash.slider = bar.GetHandle<ui::Slider>();
    ui::Label& percent = UiFactory::CreateLabel(canvas, "DownloadProgress", { 140, 1620, 800, 70 }, "", 40);
    percent.SetColor(INK);
    splash.downloadProgressText = percent.GetHandle<ui::Label>();
    ui::Label& id
        = UiFactory::CreateLabel(canvas, "UID", { 40, 1820, 620, 60 }, "", 32, ui::HorizontalAlign::Left);
    id.SetColor(SOFT_INK);
    splash.UIDText = id.GetHandle<ui::Label>();
    ui::Label& version = UiFactory::CreateLabel(
        canvas, "Version", { 680, 1820, 360, 60 }, "", 32, ui::HorizontalAlign::Right);
    version.SetColor(SOFT_INK);
    // The version name is passed as a parameter of the term, so the wording around it stays
    // translatable.
    version.SetTerm("SplashVersion", { Backgammon::GetVersionName() });
    ui::Label& log
        = UiFactory::CreateLabel(canvas, "Log", { 20, 20, 1040, 320 }, "", 24, ui::HorizontalAlign::Left);
    log.SetAlignment(ui::HorizontalAlign::Left, ui::VerticalAlign::Top);
    log.SetColor(SOFT_INK);
    splash.logText = log.GetHandle<ui::Label>();

    // The dialogs have a canvas with its own order, which keeps their layering apart from the main
    // screen's.
    engine::SceneObject& dialogs
        = ui::Canvas::CreateIfNotFound(DIALOG_CANVAS_NAME, DIALOG_CANVAS_ORDER).Object();
    // These three entries are shared by the dialogs below, each of which copies what it needs.
    // Exit and update both call ExitGame and differ only in the argument.
    const DialogButton retry{ "RetryButton", "Images/ui/button", [](References& r) { r.InitializeAgain(); } };
    const DialogButton exit{ "ExitButton", "Images/ui/button_grey",
        [](References& r) { r.ExitGame(false); } };
    const DialogButton update{ "UpdateButton", "Images/ui/button", [](References& r) { r.ExitGame(true); } };
    // Buttons are placed from left to right in list order, so exit comes first and the way forward
    // is on the right.
    splash.noInternetDialog = Dialog(dialogs, references, "NoInternetDialog", "Images/icons/no_connection",
        "NoInternetTitle", "NoInternetMessage", { exit, retry });
    splash.updateDialog = Dialog(dialogs, references, "UpdateDialog", "Images/icons/update", "UpdateTitle",
        "UpdateMessage", { exit, update });
    // The only dialog without a second choice: its one button takes the full width.
    splash.blockedDialog = Dialog(dialogs, references, "BlockedDialog", "Images/icons/blocked",
        "BlockedTitle", "BlockedMessage", { exit });
    splash.iranWarningDialog = Dialog(dialogs, references, "RegionDialog", "Images/icons/globe",
        "RegionTitle", "RegionMessage", { exit, retry });
}

// Returns null when the object is not found, for instance before Build has run, so callers must
// check the result.
SplashScreen* SplashScene::Controller()
{
    engine::SceneObject* object = engine::SceneObject::Find(std::string(CANVAS_NAME) + "/SplashScreen");
    return object != nullptr ? object->GetComponent<SplashScreen>() : nullptr;
}
