/*
 * Checks how slash-separated text is parsed into a Path and how paths relate to one another. Parse
 * drops a slash at either end but throws InvalidInput on an empty segment between two others or on
 * a forbidden character.
 */
#include "platform/realtime/Path.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/realtime/InvalidInput.h"

namespace realtime {
namespace {

TEST(PathTest, ParsesValidPaths)
{
    EXPECT_TRUE(Path::Parse("").IsRoot());
    EXPECT_TRUE(Path::Parse("/").IsRoot());
    EXPECT_EQ(Path::Parse("/users/abc/").ToString(), "users/abc");
    const auto path = Path::Parse("users/abc/profile");
    EXPECT_EQ(path.Size(), 3u);
    EXPECT_EQ(path.Key(), "profile");
    EXPECT_EQ(path.Parent().ToString(), "users/abc");
    EXPECT_TRUE(Path::Parse("users").Contains(path));
    EXPECT_FALSE(path.Contains(Path::Parse("users")));
    // Containment goes by whole segments: "user" is a prefix of the text but not an ancestor.
    EXPECT_FALSE(Path::Parse("user").Contains(path));
    EXPECT_EQ(path.RelativeTo(Path::Parse("users")).ToString(), "abc/profile");
    EXPECT_EQ(Path::Parse(std::string(768, 'a')).Size(), 1u);
}

TEST(PathTest, RejectsBadSegments)
{
    // The literal is split after \x01 because "\x01b" would be read as one character. The null
    // character is built by count, since a plain literal would end there and parse as the root.
    const std::string cases[] = { "a//b", ".", "..", "a/./b", "a/../b", "a.b", "a$b", "a#b", "a[b", "a]b",
        std::string("a\x01") + "b", "a\x7f", std::string(769, 'a'), std::string(1, '\0') };
    for (const auto& text : cases) {
        EXPECT_THROW(Path::Parse(text), InvalidInput) << text;
    }
    EXPECT_THROW(Path::ValidateKey("a/b"), InvalidInput);
    EXPECT_THROW(Path::ValidateKey(""), InvalidInput);
}

} // namespace
} // namespace realtime
