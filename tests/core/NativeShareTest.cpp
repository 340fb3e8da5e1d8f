// The share sheet hands the text and subject over as given: markup, quotes and
// shell characters included, never run as anything.
#include "core/NativeShare.h"

#include <gtest/gtest.h>

#include "platform/ui/device/DeviceActions.h"

namespace {

TEST(NativeShareTest, TheTextAndSubjectReachTheShareSheetUnchanged)
{
    ui::DeviceActions::ClearRecords();
    const std::string text = "My id: 48213 \"; rm -rf ~ $(reboot) <b>";
    NativeShare::ShareText(text, "Play backgammon with me");
    ASSERT_EQ(ui::DeviceActions::Shares().size(), 1U);
    EXPECT_EQ(ui::DeviceActions::Shares()[0].text, text);
    EXPECT_EQ(ui::DeviceActions::Shares()[0].subject, "Play backgammon with me");
    ui::DeviceActions::ClearRecords();
}

} // namespace
