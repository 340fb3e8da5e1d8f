// Terms per language, arguments, named parameters from labels and global
// sources, language switching and right-to-left fixing.
#include "platform/ui/loc/Localization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "UiTestScene.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/loc/RightToLeft.h"

namespace ui {
namespace {

class MapSource : public ParameterSource {
public:
    std::map<std::string, std::string, std::less<>> values;
    std::optional<std::string> GetParameterValue(std::string_view name) override
    {
        const auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
};

Localization MakeTexts()
{
    Localization texts;
    EXPECT_TRUE(
        texts.LoadLanguage("English", R"({"Price": "Price: {0}", "Collect": "Collect {COIN_VALUE} in {TIME}",
        "Version": "v{VERSION_NAME}", "Hello": "Hello"})"));
    EXPECT_TRUE(texts.LoadLanguage("Arabic", R"({"Hello": "مرحبا", "Price": "السعر {0}"})"));
    return texts;
}

TEST(LocalizationTest, ArgumentsAndParametersFillTheirPlaces)
{
    Localization texts = MakeTexts();
    MapSource global;
    global.values["VERSION_NAME"] = "3.9";
    global.values["TIME"] = "global time";
    texts.RegisterSource(global);
    MapSource label;
    label.values["COIN_VALUE"] = "250";
    label.values["TIME"] = "01:00";

    EXPECT_EQ(texts.Translate("Price", { "10K" }), "Price: 10K");
    EXPECT_EQ(texts.Translate("Version"), "v3.9");
    EXPECT_EQ(texts.ApplyParameters(*texts.GetTranslation("Collect"), &label), "Collect 250 in 01:00");
    EXPECT_EQ(texts.ApplyParameters(*texts.GetTranslation("Collect")), "Collect {COIN_VALUE} in global time");
    EXPECT_EQ(Localization::FormatArguments("{0}{1}{2}{x}{}", { "a", "b" }), "ab{2}{x}{}");
    EXPECT_EQ(texts.Translate("Missing"), "Missing");

    texts.UnregisterSource(global);
    EXPECT_FALSE(texts.IsSourceRegistered(global));
    EXPECT_EQ(texts.Translate("Version"), "v{VERSION_NAME}");
}

TEST(LocalizationTest, LanguageSwitchRelocalisesAndUnknownLanguagesAreRefused)
{
    Localization texts = MakeTexts();
    int localized = 0;
    const int id = texts.Subscribe([&] { ++localized; });
    EXPECT_FALSE(texts.SetCurrentLanguage("Klingon"));
    EXPECT_EQ(texts.CurrentLanguage(), "English");
    EXPECT_EQ(localized, 0);
    EXPECT_TRUE(texts.SetCurrentLanguage("Arabic"));
    EXPECT_EQ(localized, 1);
    EXPECT_TRUE(texts.IsCurrentRightToLeft());
    // Shaped and in display order: not the stored logical text.
    const std::string hello = texts.Translate("Hello");
    EXPECT_NE(hello, "مرحبا");
    EXPECT_EQ(hello, RightToLeft::Fix("مرحبا"));
    texts.Unsubscribe(id);
    texts.SetCurrentLanguage("English");
    EXPECT_EQ(localized, 1);
}

TEST(LocalizationTest, RightToLeftFixShapesArabicAndReversesHebrew)
{
    // Hebrew has no joining forms: the fix is the letters in reverse.
    EXPECT_EQ(RightToLeft::Fix("שלום"), "םולש");
    // Arabic letters take their joined presentation forms, in reverse order: isolated meem,
    // the final lam-alef ligature, initial seen.
    EXPECT_EQ(RightToLeft::Fix("سلام"), "\uFEE1\uFEFC\uFEB3");
    // Latin text and digits keep their order; each line is fixed on its own.
    EXPECT_EQ(RightToLeft::Fix("Level 12"), "Level 12");
    EXPECT_EQ(RightToLeft::Fix("שלום\nab"), "םולש\nab");
    EXPECT_TRUE(RightToLeft::HasRightToLeft("a ש"));
    EXPECT_FALSE(RightToLeft::HasRightToLeft("abc 123"));
}

TEST(LocalizationTest, BadFilesAreRejectedWithoutLosingLoadedTexts)
{
    Localization texts = MakeTexts();
    EXPECT_FALSE(texts.LoadLanguage("English", "{not json"));
    EXPECT_FALSE(texts.LoadLanguage("French", "[1, 2]"));
    EXPECT_TRUE(texts.LoadLanguage("German", R"({"Hello": "Hallo", "Bad": 5})"));
    EXPECT_EQ(texts.GetTranslation("Hello"), "Hello");
    EXPECT_FALSE(texts.HasLanguage("French"));
    EXPECT_EQ(texts.GetTranslation("Hello", "German"), "Hallo");
    EXPECT_FALSE(texts.GetTranslation("Bad", "German").has_value());
}

TEST(LocalizationTest, TheGameShipsEveryLobbyLanguage)
{
    Localization& shared = Localization::Shared();
    ASSERT_EQ(Localization::LobbyLanguages().size(), 10u);
    for (const std::string& language : Localization::LobbyLanguages()) {
        EXPECT_TRUE(shared.HasLanguage(language)) << language;
        EXPECT_EQ(Localization::IsRightToLeftLanguage(language),
            language == "Arabic" || language == "Persian" || language == "Hebrew");
    }
}

// A wrapped right-to-left label keeps its reading order from line to line: the
// first line holds the text's first words, each line in display order.
TEST(LocalizationTest, AWrappedRightToLeftLabelStartsWithItsFirstWords)
{
    testing::UiTestScene scene;
    Localization& shared = Localization::Shared();
    ASSERT_TRUE(shared.LoadLanguage(
        "Arabic", R"({"Long": "اللعب عبر الإنترنت غير متاح في منطقتك حاليًا، حاول مرة أخرى لاحقًا"})"));
    ASSERT_TRUE(shared.SetCurrentLanguage("Arabic"));
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    Label& label = UiFactory::CreateLabel(canvas.Object(), "Message", { 100, 100, 400, 300 }, "", 40);
    label.SetTerm("Long");
    const std::string shown = label.Text();
    const auto firstBreak = shown.find('\n');
    ASSERT_NE(firstBreak, std::string::npos) << "the text needs more than one line here";
    EXPECT_NE(shown.substr(0, firstBreak).find(RightToLeft::Fix("اللعب")), std::string::npos);
    EXPECT_EQ(shown.substr(firstBreak).find(RightToLeft::Fix("اللعب")), std::string::npos);
    EXPECT_NE(shown.substr(shown.rfind('\n')).find(RightToLeft::Fix("لاحقًا")), std::string::npos);
    EXPECT_EQ(static_cast<std::size_t>(label.LineCount()), std::count(shown.begin(), shown.end(), '\n') + 1u);
    shared.LoadDirectory(BG_SOURCE_DIR "/assets/strings");
    shared.SetCurrentLanguage("English");
}

} // namespace
} // namespace ui
