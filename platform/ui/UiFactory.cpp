// Widget construction.
#include "platform/ui/UiFactory.h"

#include <vector>

#include "platform/render/Resources.h"
#include "platform/ui/core/Mask.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/layout/LayoutGroup.h"

namespace ui {

// Each widget begins as a child object placed by CreateObject, then gets an Image or Label for its
// looks. Interactive widgets add further child objects for their parts, then put the behaviour
// component on the outer object and hand it those parts. The factory keeps no state of its own,
// and the references it returns are to components on objects in the parent's tree. A caller
// reaches the object itself through the component's Object().
render::Sprite UiFactory::Sprite(std::string_view name)
{
    return render::Resources::Shared().LoadSprite(name);
}

engine::SceneObject& UiFactory::CreateObject(engine::SceneObject& parent, std::string name, render::Rect rect)
{
    engine::SceneObject& object = engine::SceneObject::Create(std::move(name), &parent);
    RectTransform::Of(object).SetTopLeftRect(rect.x, rect.y, rect.w, rect.h);
    return object;
}

Image& UiFactory::CreateImage(
    engine::SceneObject& parent, std::string name, render::Rect rect, render::Sprite sprite, ImageType type)
{
    Image& image = CreateObject(parent, std::move(name), rect).AddComponent<Image>();
    image.SetSprite(std::move(sprite));
    image.SetType(type);
    return image;
}

// Leaves the sprite unset, so the rect shows as flat colour.
Image& UiFactory::CreatePanel(
    engine::SceneObject& parent, std::string name, render::Rect rect, render::Color color)
{
    Image& image = CreateObject(parent, std::move(name), rect).AddComponent<Image>();
    image.SetColor(color);
    return image;
}

Label& UiFactory::CreateLabel(engine::SceneObject& parent, std::string name, render::Rect rect,
    std::string text, int fontSize, HorizontalAlign align)
{
    Label& label = CreateObject(parent, std::move(name), rect).AddComponent<Label>();
    label.SetText(std::move(text));
    label.SetFontSize(fontSize);
    label.SetAlignment(align, VerticalAlign::Middle);
    // Labels let the pointer through, so a press on a button's caption reaches the button beneath
    // it.
    label.SetRaycastTarget(false);
    return label;
}

Button& UiFactory::CreateButton(engine::SceneObject& parent, std::string name, render::Rect rect,
    std::string text, std::string_view sprite)
{
    Image& image = CreateImage(parent, std::move(name), rect, Sprite(sprite), ImageType::Sliced);
    engine::SceneObject& object = image.Object();
    // An empty text adds no label child at all, which suits buttons that are only a picture.
    if (!text.empty()) {
        Label& label = CreateLabel(object, "Text", { 0, 0, rect.w, rect.h }, std::move(text), 44);
        label.Settings().bold = true;
        // The rect given above only sets the starting size; stretching ties the caption to the
        // button's own rect.
        RectTransform::Of(label.Object()).Stretch();
    }
    return object.AddComponent<Button>();
}

Toggle& UiFactory::CreateToggle(engine::SceneObject& parent, std::string name, render::Rect rect, bool on)
{
    // The first picture is picked from the starting state, so the image already agrees with the
    // toggle before the component is added.
    Image& image = CreateImage(
        parent, std::move(name), rect, Sprite(on ? "Images/ui/toggle_on" : "Images/ui/toggle_off"));
    Toggle& toggle = image.Object().AddComponent<Toggle>();
    // Notify::No sets the starting state without telling listeners, as building a screen is not a
    // change by the player.
    toggle.SetIsOn(on, Notify::No);
    toggle.SetSprites(Sprite("Images/ui/toggle_on"), Sprite("Images/ui/toggle_off"));
    return toggle;
}

Slider& UiFactory::CreateSlider(engine::SceneObject& parent, std::string name, render::Rect rect, float value)
{
    Image& track
        = CreateImage(parent, std::move(name), rect, Sprite("Images/ui/slider_track"), ImageType::Sliced);
    engine::SceneObject& object = track.Object();
    Image& fill = CreateImage(
        object, "Fill", { 0, 0, rect.w, rect.h }, Sprite("Images/ui/slider_fill"), ImageType::Filled);
    RectTransform::Of(fill.Object()).Stretch();
    // Neither the fill nor the handle takes the pointer, so a press on either lands on the track,
    // whose object carries the Slider.
    fill.SetRaycastTarget(false);
    // The knob is a square taller than the track: a track 40 high gets a knob of 64 by 64.
    const float knob = rect.h * 1.6f;
    Image& handle = CreateImage(object, "Handle", { 0, 0, knob, knob }, Sprite("Images/ui/slider_handle"));
    handle.SetRaycastTarget(false);
    RectTransform& handleRect = RectTransform::Of(handle.Object());
    // With a centred pivot, the position given to the handle is the knob's middle and not its
    // corner.
    handleRect.SetPivot({ 0.5f, 0.5f });
    Slider& slider = object.AddComponent<Slider>();
    slider.SetTargetGraphic(&handle);
    // The parts are connected before the value is set, so the slider already knows its fill and
    // handle when the starting value arrives.
    slider.SetParts(&fill, &handleRect);
    slider.SetValue(value, Notify::No);
    return slider;
}

InputField& UiFactory::CreateInputField(
    engine::SceneObject& parent, std::string name, render::Rect rect, std::string placeholder, int limit)
{
    Image& box
        = CreateImage(parent, std::move(name), rect, Sprite("Images/ui/input_field"), ImageType::Sliced);
    engine::SceneObject& object = box.Object();
    // Leaves 24 free on both sides: in a box 600 wide the text runs from 24 to 576. The hint and
    // the typed text share this rect, so they start at the same place.
    const render::Rect inner{ 24, 0, rect.w - 48, rect.h };
    Label& hint
        = CreateLabel(object, "Placeholder", inner, std::move(placeholder), 40, HorizontalAlign::Left);
    hint.SetColor(render::Color::Rgb(150, 155, 165));
    Label& text = CreateLabel(object, "Text", inner, "", 40, HorizontalAlign::Left);
    text.SetColor(render::Color::Rgb(30, 32, 40));
    // Typed text stays on one line however long it grows.
    text.Settings().wrap = false;
    InputField& field = object.AddComponent<InputField>();
    field.SetCharacterLimit(limit);
    field.SetLabels(&text, &hint);
    return field;
}

ScrollView& UiFactory::CreateScrollView(engine::SceneObject& parent, std::string name, render::Rect rect)
{
    Image& viewport = CreatePanel(parent, std::move(name), rect, render::Color::Rgb(0, 0, 0, 60));
    engine::SceneObject& object = viewport.Object();
    // The mask cuts off the content at the viewport's edges but does not clip the viewport's own
    // background. Mask, background and ScrollView sit on one object; the content is its child.
    object.AddComponent<Mask>();
    engine::SceneObject& content = CreateObject(object, "Content", { 0, 0, rect.w, rect.h });
    LayoutGroup& layout = content.AddComponent<LayoutGroup>();
    // The content starts at the viewport's size and is then resized by its layout to fit the
    // children, which gives the view something to scroll.
    layout.fitContent = true;
    ScrollView& scroll = object.AddComponent<ScrollView>();
    scroll.SetViewport(&RectTransform::Of(object));
    scroll.SetContent(&RectTransform::Of(content));
    return scroll;
}

void UiFactory::DestroyAllChildren(engine::SceneObject& parent)
{
    parent.DestroyChildren();
}

} // namespace ui
