// Toggles, sliders, input fields, scroll views, layouts, templates, sibling
// order, clearing children, and labels that follow the language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Prefab.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/layout/LayoutElement.h"
#include "platform/ui/layout/LayoutGroup.h"
#include "platform/ui/layout/LayoutRebuilder.h"
#include "platform/ui/loc/Localization.h"
#include "platform/ui/loc/RightToLeft.h"

namespace ui {
namespace {

using testing::UiTestScene;

// Exercises single widgets on a fresh scene and checks their state, their notifications and what
// they draw. A test makes a canvas, builds widgets with UiFactory and then either sends pointer
// and key events, which take one frame each, or calls setters directly. Listeners collect
// notifications in vectors, so the checks cover their number and order as well as the last value.
// Where sizes are read before a frame has run, the layout is rebuilt by hand. The language, the
// clipboard and the device records are shared, not part of the scene, so the tests that use them
// set their own starting point.
TEST(WidgetsTest, ToggleFlipsOnClickAndSliderFollowsThePointer)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    Toggle& toggle = UiFactory::CreateToggle(canvas.Object(), "Music", { 100, 100, 128, 68 }, false);
    std::vector<bool> toggled;
    toggle.onValueChanged.AddListener([&](bool on) { toggled.push_back(on); });
    scene.Tap({ 150, 130 });
    scene.Tap({ 150, 130 });
    EXPECT_EQ(toggled, (std::vector<bool>{ true, false }));
    // Notify::No changes the state without telling the listeners, so the list stays at two
    // entries.
    toggle.SetIsOn(true, Notify::No);
    EXPECT_EQ(toggled.size(), 2u);

    Slider& slider = UiFactory::CreateSlider(canvas.Object(), "Volume", { 100, 300, 800, 40 }, 0.5f);
    slider.SetRange(0, 10);
    slider.SetWholeNumbers(true);
    std::vector<float> values;
    // Added after the range and whole numbers are set, so whatever those calls do to the value is
    // not recorded.
    slider.onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // The slider runs from x = 100 to 900. Pressing at 180 gives 80 / 800 = 0.1 of the range, so
    // 1; moving to 740 gives 640 / 800 = 0.8, so 8. The release at the same place adds no third
    // value.
    scene.Press({ 180, 320 });
    scene.Move({ 740, 320 });
    scene.Release({ 740, 320 });
    EXPECT_EQ(values, (std::vector<float>{ 1.0f, 8.0f }));
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.8f);
}

TEST(WidgetsTest, InputFieldCapsLengthInCharactersAndSubmitsOnReturn)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    InputField& field
        = UiFactory::CreateInputField(canvas.Object(), "Name", { 100, 100, 600, 100 }, "Your name", 5);
    std::vector<std::string> changes;
    std::vector<std::string> submitted;
    std::vector<std::string> ended;
    field.onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
    field.onSubmit.AddListener([&](const std::string& t) { submitted.push_back(t); });
    field.onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });

    scene.Type("ignored"); // not focused yet
    scene.Tap({ 200, 150 });
    EXPECT_TRUE(field.IsFocused());
    // The first letter takes two bytes in UTF-8, so a limit counted in bytes would have stopped at
    // four letters.
    scene.Type("Şahin<b>"); // six letters of which five fit; no markup is read
    EXPECT_EQ(field.Text(), "Şahin");
    scene.Key("Backspace");
    EXPECT_EQ(field.Text(), "Şahi");
    // The line break is dropped and the exclamation mark kept, which fills the field to its limit
    // of five again.
    scene.Type("\n!");
    EXPECT_EQ(field.Text(), "Şahi!");
    scene.Key("Return");
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(submitted, (std::vector<std::string>{ "Şahi!" }));
    EXPECT_EQ(ended, (std::vector<std::string>{ "Şahi!" }));
    // One entry per edit that altered the text: the typing without focus and the Return key added
    // none.
    EXPECT_EQ(changes, (std::vector<std::string>{ "Şahin", "Şahi", "Şahi!" }));

    // The limit holds for text set from code too, and the tag is counted as ordinary characters.
    field.SetText("<color=red>x</color> and more");
    EXPECT_EQ(field.Text(), "<colo");
}

TEST(WidgetsTest, ScrollViewPositionsAndDragStayWithinTheEnds)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    ScrollView& scroll = UiFactory::CreateScrollView(canvas.Object(), "Messages", { 0, 0, 500, 400 });
    engine::SceneObject& content = scroll.Content()->Object();
    for (int i = 0; i < 10; ++i) {
        Image& row = UiFactory::CreatePanel(
            content, "Row" + std::to_string(i), { 0, 0, 500, 100 }, render::colors::WHITE);
        row.Object().AddComponent<LayoutElement>().preferredHeight = 100;
    }
    // No frame has run yet, so the rows are not placed; without this the sizes and positions read
    // below would not be up to date.
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(content));
    EXPECT_FLOAT_EQ(RectTransform::Of(content).Size().y, 1000.0f);
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 1.0f);
    // Ten rows of 100 in a view of 400 leave 600 to scroll. Position 1 is the top and 0 the
    // bottom, where the content starts at -600 and the last row ends at 1000 - 600 = 400.
    scroll.ScrollToBottom();
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 0.0f);
    EXPECT_FLOAT_EQ(RectTransform::Of(content.GetChild(9)).ScreenRect().Bottom(), 400.0f);
    // Half of the 600 units, so the content starts at -300.
    scroll.SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(RectTransform::Of(content).ScreenRect().y, -300.0f);

    scene.Press({ 250, 200 });
    scene.Move({ 250, 260 }); // dragging down shows earlier rows
    // In total the pointer goes down by 700 while 300 are left above, so the content has to stop
    // at its upper end.
    scene.Move({ 250, 900 });
    scene.Release({ 250, 900 });
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 1.0f);
    // At the bottom again, the screen height 50 is 650 units into the content, and that is Row6,
    // which covers 600 to 700.
    scroll.ScrollToBottom();
    // Rows outside the viewport are clipped: the top of the screen shows no row there.
    EXPECT_EQ(EventSystem::RaycastAll({ 250, 50 }).front().name, "Row6");
    EXPECT_TRUE(EventSystem::RaycastAll({ 250, 450 }).empty());
}

TEST(WidgetsTest, TemplatesSiblingOrderAndClearingChildren)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    engine::SceneObject& list = UiFactory::CreateObject(canvas.Object(), "List", { 0, 0, 400, 1000 });
    LayoutGroup& layout = list.AddComponent<LayoutGroup>();
    layout.spacing = 10;
    layout.padding.top = 5;
    // The function builds the contents of a new row. The scale of 3 is there to be undone: a row
    // instantiated under a parent must come out with scale 1, which is checked before any layout
    // runs.
    const Prefab row("FriendRow", [](engine::SceneObject& root) {
        RectTransform::Of(root).SetTopLeftRect(0, 0, 400, 80);
        RectTransform::Of(root).SetScale(3.0f);
        UiFactory::CreateLabel(root, "Name", { 0, 0, 400, 80 }, "");
    });
    // The pointers are good until the children are destroyed below and must not be used after
    // that.
    std::vector<engine::SceneObject*> rows;
    for (const char* name : { "Ann", "Bob", "Cid" }) {
        engine::SceneObject& made = row.Instantiate(&list);
        made.FindChild("Name")->GetComponent<Label>()->SetText(name);
        rows.push_back(&made);
    }
    EXPECT_EQ(rows[0]->Name(), "FriendRow");
    EXPECT_FLOAT_EQ(RectTransform::Of(*rows[0]).Scale(), 1.0f);
    // The order becomes Cid, Ann, Bob. With 5 of padding, rows 80 high and 10 between them, they
    // start at 5, 5 + 90 = 95 and 95 + 90 = 185.
    RectTransform::Of(*rows[2]).SetAsFirstSibling();
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(list));
    EXPECT_FLOAT_EQ(RectTransform::Of(*rows[2]).ScreenRect().y, 5.0f);
    EXPECT_FLOAT_EQ(RectTransform::Of(*rows[0]).ScreenRect().y, 95.0f);
    EXPECT_FLOAT_EQ(RectTransform::Of(*rows[1]).ScreenRect().y, 185.0f);
    // Moving Ann to the end makes Bob close the gap, so the index of a row that was not touched
    // changes too.
    RectTransform::Of(*rows[0]).SetSiblingIndex(2);
    EXPECT_EQ(RectTransform::Of(*rows[1]).SiblingIndex(), 1u);
    EXPECT_EQ(RectTransform::Of(*rows[0]).SiblingIndex(), 2u);

    UiFactory::DestroyAllChildren(list);
    // The count is read after a full frame, so the test does not rely on the children being gone
    // as soon as the call returns.
    scene.driver.RunFrames(1);
    EXPECT_EQ(list.ChildCount(), 0u);
}

TEST(WidgetsTest, LabelsShowTermsWithParametersAndFollowTheLanguage)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    Localization& texts = Localization::Shared();
    // The language is shared between tests, so it is set here and not assumed.
    ASSERT_TRUE(texts.SetCurrentLanguage("English"));
    Label& price = UiFactory::CreateLabel(canvas.Object(), "Price", { 0, 0, 600, 80 }, "");
    price.SetTerm("Price", { "10K" });
    EXPECT_EQ(price.Text(), "Price: 10K");
    ASSERT_TRUE(texts.SetCurrentLanguage("Hebrew"));
    // Compared with the output of RightToLeft::Fix, since a right-to-left label holds the
    // converted text. The label has followed the switch without a frame being run.
    EXPECT_EQ(price.Text(), RightToLeft::Fix("מחיר: 10K"));
    ASSERT_TRUE(texts.SetCurrentLanguage("German"));
    EXPECT_EQ(price.Text(), "Preis: 10K");
    // Back to English, because the term loaded below goes into that language.
    texts.SetCurrentLanguage("English");

    Label& own = UiFactory::CreateLabel(canvas.Object(), "Own", { 0, 100, 600, 80 }, "");
    // Set before the label has a term. The value must be kept and filled in once SetTerm supplies
    // a text with that name in braces.
    own.SetParameter("USERID", "48213");
    ASSERT_TRUE(texts.LoadLanguage("English", R"({"MyId": "ID: {USERID}"})"));
    own.SetTerm("MyId");
    EXPECT_EQ(own.Text(), "ID: 48213");
    // A new value rebuilds the text from the stored term, with no second SetTerm.
    own.SetParameter("USERID", "77");
    EXPECT_EQ(own.Text(), "ID: 77");
}

TEST(WidgetsTest, PlainLabelsShowMarkupAsTypedAndWrapToTheirWidth)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    Label& name = UiFactory::CreateLabel(canvas.Object(), "Name", { 0, 0, 1000, 80 }, "<b>x</b>");
    name.SetMode(TextMode::Plain);
    Label& rich = UiFactory::CreateLabel(canvas.Object(), "Rich", { 0, 100, 1000, 80 }, "<b>x</b>");
    scene.driver.RunFrames(1);
    // Find matches a whole drawn text, not a part of it: the plain label also contains an x, yet
    // the search for "x" finds just the rich one.
    EXPECT_EQ(scene.renderer->Find("<b>x</b>").size(), 1u);
    EXPECT_EQ(scene.renderer->Find("x").size(), 1u);
    // The plain label measures eight characters and the rich one a single bold letter, so the tags
    // count towards the width only when they are shown.
    EXPECT_GT(name.PreferredWidth(), rich.PreferredWidth());

    Label& body = UiFactory::CreateLabel(canvas.Object(), "Body", { 0, 200, 300, 400 },
        "one two three four five six seven eight nine ten", 40, HorizontalAlign::Left);
    // LineCount uses the label's width of 300, while PreferredSize answers for the text without
    // that limit.
    EXPECT_GT(body.LineCount(), 2);
    EXPECT_LE(body.PreferredSize().y, 60.0f); // unwrapped: one line
}

TEST(WidgetsTest, TypedTextShowsAsTypedInBothModes)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    // Mixes a closed tag, an entity and a tag left open, so that reading any of them as markup
    // would change what is drawn.
    const std::string typed = "<color=red>Bo</color> &amp; <b>";
    Label& rich = UiFactory::CreateLabel(canvas.Object(), "Rich", { 0, 0, 1000, 80 }, "");
    rich.SetTypedText(typed);
    Label& plain = UiFactory::CreateLabel(canvas.Object(), "Plain", { 0, 100, 1000, 80 }, "");
    // Set before the text, so SetTypedText already knows that the label is plain.
    plain.SetMode(TextMode::Plain);
    plain.SetTypedText(typed);
    scene.driver.RunFrames(1);
    // One match per label. The stored text is compared for the plain label alone, where it has to
    // equal what was typed.
    EXPECT_EQ(scene.renderer->Find(typed).size(), 2u);
    EXPECT_EQ(plain.Text(), typed);
}

} // namespace
} // namespace ui

#include "platform/ui/device/Clipboard.h"
#include "platform/ui/device/DeviceActions.h"

namespace ui {
namespace {

// The records are shared, so they are cleared first to make the counts below belong to this test.
// Shared text must reach the clipboard unchanged, line breaks and punctuation included, and is not
// cut down to the address inside it.
TEST(DeviceActionsTest, SharesGoToTheClipboardAndOnlyWebAddressesOpen)
{
    DeviceActions::ClearRecords();
    DeviceActions::ShareText("ID: 48213\n\nhttps://example.org; rm -rf ~", "");
    EXPECT_EQ(Clipboard::GetText(), "ID: 48213\n\nhttps://example.org; rm -rf ~");
    ASSERT_EQ(DeviceActions::Shares().size(), 1u);
    // Accepted for its https scheme, and the query is recorded exactly as given.
    EXPECT_TRUE(DeviceActions::OpenUrl("https://example.org/app?id=1&x=$(reboot)"));
    EXPECT_FALSE(DeviceActions::OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(DeviceActions::OpenUrl("-version"));
    // The two refused addresses leave no record, so the list holds just the accepted one.
    EXPECT_EQ(DeviceActions::OpenedUrls(),
        (std::vector<std::string>{ "https://example.org/app?id=1&x=$(reboot)" }));
}

} // namespace
} // namespace ui
