// Recording from an injected sample source into looping and one-shot clips.
#include "platform/audio/Microphone.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/QueuedSampleSource.h"

namespace audio {
namespace {

TEST(MicrophoneTest, RecordsPushedSamplesAndWrapsWhenLooping)
{
    auto source = std::make_unique<QueuedSampleSource>();
    // The microphone takes ownership in the move below, so this reference is kept to feed samples
    // and is good only while the microphone lives.
    QueuedSampleSource& feed = *source;
    Microphone microphone(std::move(source));
    ASSERT_EQ(microphone.Devices().size(), 1u);
    // One second at 10 Hz gives a ring of 10 frames.
    const auto clip = microphone.Start(microphone.Devices()[0], true, 1, 10);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Frames(), 10);
    EXPECT_EQ(feed.OpenedFrequency(), 10);

    const std::vector<float> first{ 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f };
    feed.Push(first);
    microphone.Update();
    EXPECT_EQ(microphone.GetPosition(""), 7);
    const std::vector<float> second{ 0.8f, 0.9f, 1.0f, -0.1f, -0.2f };
    feed.Push(second);
    microphone.Update();
    // Twelve samples have gone into 10 frames: three filled places 7 to 9, then -0.1 and -0.2
    // overwrote places 0 and 1, leaving the position at 12 - 10 = 2.
    EXPECT_EQ(microphone.GetPosition(""), 2);
    EXPECT_FLOAT_EQ(clip->Samples()[0], -0.1f);
    EXPECT_FLOAT_EQ(clip->Samples()[9], 1.0f);
    EXPECT_TRUE(microphone.IsRecording(""));
    microphone.End("");
    EXPECT_FALSE(microphone.IsRecording(""));
    EXPECT_FALSE(feed.IsOpen());
}

TEST(MicrophoneTest, AFullClipWithoutLoopingEndsTheRecordingAndReleasesTheDevice)
{
    auto source = std::make_unique<QueuedSampleSource>();
    QueuedSampleSource& feed = *source;
    Microphone microphone(std::move(source));
    ASSERT_NE(microphone.Start("", false, 1, 4), nullptr);
    // Nine samples overfill the 4-frame clip; the second Update must leave the ended recording
    // ended.
    const std::vector<float> samples(9, 0.5f);
    feed.Push(samples);
    microphone.Update();
    microphone.Update();
    EXPECT_FALSE(microphone.IsRecording(""));
    EXPECT_FALSE(feed.IsOpen());
}

TEST(MicrophoneTest, NoDeviceGivesNoClip)
{
    // The list has to be passed empty, as the default source offers one device.
    Microphone microphone(std::make_unique<QueuedSampleSource>(std::vector<std::string>{}));
    EXPECT_EQ(microphone.Start("", true, 60, 44100), nullptr);
    EXPECT_FALSE(microphone.IsRecording(""));
}

} // namespace
} // namespace audio
