// The rich-text subset and the escaping of outside text.
#include "platform/ui/text/RichText.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(RichTextTest, ParsesStylesIntoRuns)
{
    const auto runs = RichText::Parse("Hi <b>bold <color=#FF0000>red</color></b> <size=20>small</size>");
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "Hi ");
    EXPECT_FALSE(runs[0].bold);
    EXPECT_EQ(runs[1].text, "bold ");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[2].text, "red");
    EXPECT_TRUE(runs[2].bold);
    EXPECT_EQ(runs[2].color, render::Color::Rgb(255, 0, 0));
    EXPECT_EQ(runs[3].text, " ");
    EXPECT_EQ(runs[4].text, "small");
    EXPECT_EQ(runs[4].size, 20);
}

TEST(RichTextTest, UnknownOrUnbalancedTagsShowAsText)
{
    const struct {
        const char* markup;
        const char* shown;
    } cases[] = {
        { "a<i>b</i>", "a<i>b</i>" },
        { "</b>x", "</b>x" },
        { "<color=nope>x</color>", "<color=nope>x</color>" },
        { "<size=-3>x", "<size=-3>x" },
        { "1 < 2 > 0", "1 < 2 > 0" },
        { "&lt;b&gt; &amp; &x", "<b> & &x" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RichText::Strip(c.markup), c.shown) << c.markup;
    }
}

TEST(RichTextTest, EscapedOutsideTextShowsExactlyAsTyped)
{
    const std::string names[]
        = { "<b>boss</b>", "<color=#FF0000>x", "a&lt;b", "<size=500>BIG</size>", "plain" };
    for (const std::string& name : names) {
        const auto runs = RichText::Parse("Player: <b>" + RichText::Escape(name) + "</b>");
        EXPECT_EQ(RichText::Strip("Player: <b>" + RichText::Escape(name) + "</b>"), "Player: " + name);
        for (const auto& run : runs) {
            EXPECT_FALSE(run.size.has_value());
            EXPECT_FALSE(run.color.has_value());
        }
    }
}

} // namespace
} // namespace ui
