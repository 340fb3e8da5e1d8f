// Clips from WAV and MP3 bytes, sources on a stepped clock, one-shots, and
// the recording output.
#include <gtest/gtest.h>
#include <lame/lame.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/headless/HeadlessAudioOutput.h"
#include "platform/audio/sdl/SdlAudioOutput.h"

namespace audio {
namespace {

// A 16-bit PCM WAV image of a tone.
std::vector<std::uint8_t> MakeWav(int frames, int channels, int frequency)
{
    std::vector<std::uint8_t> bytes;
    // WAV numbers are stored low byte first; shifting the bytes out one by one gives that order on
    // any host.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    auto put16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channels * 2);
    bytes.insert(bytes.end(), { 'R', 'I', 'F', 'F' });
    // The RIFF size counts what follows this field: 4 bytes of WAVE, 24 of the fmt chunk and 8 of
    // the data header, 36 in all, plus the samples. For 22050 stereo frames that is 36 + 88200 =
    // 88236.
    put32(36 + dataBytes);
    bytes.insert(bytes.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    put32(16);
    put16(1);
    put16(static_cast<std::uint16_t>(channels));
    put32(static_cast<std::uint32_t>(frequency));
    // Bytes per second, then bytes per frame; both have to agree with the channel count and the
    // 2-byte samples.
    put32(static_cast<std::uint32_t>(frequency * channels * 2));
    put16(static_cast<std::uint16_t>(channels * 2));
    put16(16);
    bytes.insert(bytes.end(), { 'd', 'a', 't', 'a' });
    put32(dataBytes);
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            // The peak of 16384 is half of full scale, so samples read back as floats within ±0.5.
            // The value goes through a signed type first because converting a negative double
            // straight to an unsigned one is undefined.
            put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(16384 * std::sin(f * 0.05))));
        }
    }
    return bytes;
}

TEST(AudioClipTest, WavBytesBecomeFloatSamples)
{
    const auto clip = AudioClip::FromWav(MakeWav(22050, 2, 44100), "tone");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), 44100);
    EXPECT_EQ(clip->Frames(), 22050);
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
    // Samples are interleaved, so index 20 is the first channel of frame 10: 0.5 * sin(10 * 0.05),
    // about 0.24. The tolerance covers rounding to 16 bits.
    EXPECT_NEAR(clip->Samples()[2 * 10], 0.5f * std::sin(0.5f), 1e-3);
}

TEST(AudioClipTest, MalformedSoundsAreRejected)
{
    const std::vector<std::uint8_t> junk{ 'R', 'I', 'F', 'F', 1, 2, 3 };
    EXPECT_EQ(AudioClip::FromWav(junk, "junk"), nullptr);
    EXPECT_EQ(AudioClip::FromMp3(junk, "junk"), nullptr);
    auto truncated = MakeWav(1000, 1, 8000);
    // 30 bytes end inside the fmt chunk, whose body runs from byte 20 to 36, so neither the full
    // format nor a data chunk is there.
    truncated.resize(30);
    EXPECT_EQ(AudioClip::FromWav(truncated, "cut"), nullptr);
}

TEST(AudioClipTest, Mp3RoundTripKeepsLengthAndChannels)
{
    constexpr int RATE = 44100;
    constexpr int FRAMES = RATE; // one second, mono
    std::vector<short> pcm(FRAMES);
    for (int i = 0; i < FRAMES; ++i) {
        pcm[static_cast<std::size_t>(i)]
            = static_cast<short>(12000 * std::sin(2 * std::numbers::pi * 440 * i / RATE));
    }
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, RATE);
    lame_set_out_samplerate(lame, RATE);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 32);
    ASSERT_GE(lame_init_params(lame), 0);
    // LAME asks for 1.25 times the sample count plus 7200 bytes in the worst case; this leaves
    // more than that.
    std::vector<unsigned char> mp3(FRAMES * 2 + 7200);
    int size
        = lame_encode_buffer(lame, pcm.data(), pcm.data(), FRAMES, mp3.data(), static_cast<int>(mp3.size()));
    // The encoder holds back its last samples until flushed. They are appended after the bytes
    // already written, and the capacity passed shrinks by the same amount.
    size += lame_encode_flush(lame, mp3.data() + size, static_cast<int>(mp3.size()) - size);
    lame_close(lame);
    mp3.resize(static_cast<std::size_t>(size));

    const auto clip = AudioClip::FromMp3(std::vector<std::uint8_t>(mp3.begin(), mp3.end()), "voice");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Frequency(), RATE);
    // MP3 works in whole frames and adds encoder delay and padding, so the decoded length is only
    // near one second.
    EXPECT_NEAR(clip->Length(), 1.0f, 0.1f);
}

// Sources play on a system whose time moves only through Run. The clip lasts one second, which is
// ten default steps, so positions can be worked out by counting steps.
class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest()
        : system(std::make_unique<HeadlessAudioOutput>())
    {
        // The system owns the output; this plain pointer is only for reading its records and is
        // valid as long as the system lives.
        output = static_cast<HeadlessAudioOutput*>(&system.Output());
        clip = std::make_shared<AudioClip>("timer_action", 100, 1, 100); // one second
    }
    void Run(int frames, double delta = 0.1)
    {
        for (int i = 0; i < frames; ++i) {
            system.Update(delta);
        }
    }
    AudioSystem system;
    HeadlessAudioOutput* output;
    std::shared_ptr<AudioClip> clip;
};

TEST_F(AudioSourceTest, PlaysToTheEndThenStops)
{
    AudioSource source(system);
    source.SetClip(clip);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    Run(5);
    EXPECT_NEAR(source.Time(), 0.5, 1e-9);
    source.Pause();
    // Time passes for the system but not for a paused source, which stays at 0.5.
    Run(5);
    EXPECT_NEAR(source.Time(), 0.5, 1e-9);
    EXPECT_FALSE(source.IsPlaying());
    source.UnPause();
    // Five steps would do on paper, but 0.1 added ten times gives slightly less than 1 in doubles,
    // so a sixth carries the source clearly past the end.
    Run(6);
    EXPECT_FALSE(source.IsPlaying());
    const std::vector<VoiceAction> expected{ VoiceAction::Start, VoiceAction::Pause, VoiceAction::Resume,
        VoiceAction::Stop };
    // A wrong count has to stop the test here, since the loop below indexes the records by the
    // expected size.
    ASSERT_EQ(output->Records().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(output->Records()[i].action, expected[i]);
    }
}

TEST_F(AudioSourceTest, LoopsWrapAndDelayedPlayWaits)
{
    AudioSource looped(system);
    looped.SetClip(clip);
    looped.SetLoop(true);
    looped.SetVolume(0.6f);
    looped.Play();
    AudioSource delayed(system);
    delayed.SetClip(clip);
    delayed.Play(1.5);
    // After 1.4 s the looped source has wrapped once to 0.4, and the delayed one has 0.1 s still
    // to wait.
    Run(14);
    EXPECT_TRUE(looped.IsPlaying());
    EXPECT_NEAR(looped.Time(), 0.4, 1e-9);
    EXPECT_FALSE(delayed.IsPlaying());
    Run(2);
    EXPECT_TRUE(delayed.IsPlaying());
    EXPECT_NEAR(delayed.Time(), 0.1, 1e-9);
    // Two starts in all: wrapping round does not start the looped voice again. Its record comes
    // first because it was played first.
    ASSERT_EQ(output->Started().size(), 2u);
    EXPECT_TRUE(output->Records()[0].loop);
    EXPECT_FLOAT_EQ(output->Records()[0].volume, 0.6f);
}

TEST_F(AudioSourceTest, SaysWhenItNextChangesByItself)
{
    AudioSource playing(system);
    playing.SetClip(clip);
    playing.Play();
    AudioSource delayed(system);
    delayed.SetClip(clip);
    delayed.Play(0.3);
    // The nearest event counts: the delayed start in 0.3 s comes before the end of the playing
    // clip in 1 s.
    EXPECT_NEAR(system.SecondsUntilDue(), 0.3, 1e-9);
    Run(4);
    // The delayed one plays now; the first ends in 0.6 s.
    EXPECT_NEAR(system.SecondsUntilDue(), 0.6, 1e-9);
    playing.SetLoop(true);
    delayed.Stop();
    // A looping source has no end of its own and a stopped one has nothing pending, so no change
    // is due.
    EXPECT_EQ(system.SecondsUntilDue(), std::numeric_limits<double>::infinity());
}

TEST_F(AudioSourceTest, OneShotsOverlapAndEndOnTheirOwn)
{
    system.PlayOneShot(clip);
    Run(5);
    system.PlayOneShot(clip);
    EXPECT_EQ(system.OneShotsPlaying(), 2u);
    // At 1.1 s the first one-shot is over, while the second, started at 0.5 s, is 0.6 s in and
    // needs the last five steps to finish.
    Run(6);
    EXPECT_EQ(system.OneShotsPlaying(), 1u);
    Run(5);
    EXPECT_EQ(system.OneShotsPlaying(), 0u);
}

TEST_F(AudioSourceTest, ClipsLoadOnceByNameAndBadNamesAreAbsent)
{
    const auto first = system.LoadClip("sounds/coin");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "coin");
    EXPECT_EQ(system.LoadClip("sounds/coin"), first);
    EXPECT_EQ(system.ClipLoads(), 1);
    // Taken as a path this would lead to the same clip, yet a name with a parent step is refused
    // rather than resolved.
    EXPECT_EQ(system.LoadClip("sounds/../sounds/coin"), nullptr);
    EXPECT_EQ(system.LoadClip("sounds/no_such_clip"), nullptr);
}

} // namespace
} // namespace audio

namespace audio {
namespace {

// SDL's dummy driver stands in for a sound card, so the mixer path runs anywhere.
TEST(SdlAudioOutputTest, PlaysPausesAndStopsThroughTheMixer)
{
    // SDL reads the driver name when audio is initialised, so it has to be set before the output
    // is built.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<SdlAudioOutput> output;
    try {
        output = std::make_unique<SdlAudioOutput>();
    } catch (const std::exception& error) {
        // Without a usable audio device the constructor throws, and the test is skipped instead of
        // failing.
        GTEST_SKIP() << error.what();
    }
    AudioSystem system(std::move(output));
    const auto clip = AudioClip::FromWav(MakeWav(4410, 1, 22050), "tone");
    ASSERT_NE(clip, nullptr);
    AudioSource source(system);
    source.SetClip(clip);
    // The clip lasts only 0.2 s; looping keeps it from running out before the calls below.
    source.SetLoop(true);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    source.Pause();
    source.UnPause();
    source.SetVolume(0.3f);
    system.PlayOneShot(clip);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}

} // namespace
} // namespace audio
