// Synthesises every clip the sound player names into <out>/sounds/<name>.wav
// (16-bit mono, 44.1 kHz): clicks, checker knocks, dice rattles, chimes,
// timer ticks, fanfares and a soft looping music bed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds each clip in memory by adding notes and noise bursts to a Track, then writes it out as a
// WAV file. A Track holds its samples as doubles that may exceed full scale while sounds are
// mixed; Save clamps them and converts them to 16 bits. main goes through the clips one after
// another, and its save helper counts the files that fail instead of stopping. The noise comes
// from a fixed seed, so it repeats from run to run.
constexpr int RATE = 44100;
constexpr double TAU = 2.0 * std::numbers::pi;

enum class Wave { Sine, Triangle, Square };

// A mono buffer of fixed length into which sounds are mixed. Times are in seconds from its start,
// and whatever runs past its end is cut off.
class Track {
public:
    explicit Track(double seconds)
        : samples(static_cast<std::size_t>(seconds * RATE), 0.0)
    {
    }

    // A note with a quick attack and an exponential decay.
    void Tone(double start, double length, double freq, double gain, Wave wave = Wave::Sine,
        double decay = 6.0, double endFreq = 0.0)
    {
        const std::size_t first = static_cast<std::size_t>(start * RATE);
        const std::size_t count = static_cast<std::size_t>(length * RATE);
        double phase = 0.0;
        for (std::size_t i = 0; i < count && first + i < samples.size(); ++i) {
            const double t = static_cast<double>(i) / RATE;
            // An endFreq of 0 means a steady pitch; otherwise the pitch glides in a straight line.
            // From 500 to 1100 over 0.2 seconds it passes 800 at 0.1.
            const double f = endFreq > 0.0 ? freq + (endFreq - freq) * (t / length) : freq;
            // The phase is summed sample by sample, so a changing frequency bends the wave without
            // jumps. It counts whole cycles, and p below is the place within the current one.
            phase += f / RATE;
            const double p = phase - std::floor(phase);
            double v = 0.0;
            switch (wave) {
            case Wave::Sine:
                v = std::sin(TAU * p);
                break;
            case Wave::Triangle:
                // Falls from 1 at p = 0 to -1 at p = 0.5 and rises back to 1.
                v = 4.0 * std::abs(p - 0.5) - 1.0;
                break;
            case Wave::Square:
                v = p < 0.5 ? 0.6 : -0.6;
                break;
            }
            // The 4 ms rise and the 10 ms fall bring the note to silence at both ends. Without
            // them a cut in mid-wave would be heard as a click.
            const double attack = std::min(1.0, t / 0.004);
            const double release = std::min(1.0, (length - t) / 0.01);
            // Added, not assigned, so that overlapping notes sound together. With the default
            // decay of 6 a note is down to about 5 per cent after half a second.
            samples[first + i] += v * gain * attack * release * std::exp(-decay * t);
        }
    }

    // Filtered noise: a knock or a rattle.
    void Noise(double start, double length, double gain, double decay, double smooth)
    {
        const std::size_t first = static_cast<std::size_t>(start * RATE);
        const std::size_t count = static_cast<std::size_t>(length * RATE);
        double low = 0.0;
        for (std::size_t i = 0; i < count && first + i < samples.size(); ++i) {
            // Unsigned arithmetic wraps at 32 bits, which this generator relies on. The seed is
            // kept between calls, so several bursts on one track differ, while each new Track
            // starts from the same value.
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits are scaled to the range from -1 up to, but not including, 1.
            const double white = static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
            // A one-pole low-pass filter: smooth = 1 would let the noise through unchanged, and
            // smaller values make it duller.
            low += (white - low) * smooth;
            const double t = static_cast<double>(i) / RATE;
            samples[first + i] += low * gain * std::exp(-decay * t);
        }
    }

    bool Save(const fs::path& path) const
    {
        std::ofstream out(path, std::ios::binary);
        // Both helpers write the bytes as they lie in memory. WAV numbers are little-endian, so
        // this holds on little-endian machines.
        auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
        out.write("RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36. One
        // second of sound has 88200 data bytes and a size field of 88236.
        put32(36 + dataBytes);
        out.write("WAVEfmt ", 8);
        // The format block: 16 bytes long, PCM, one channel, sample rate, bytes per second, bytes
        // per sample frame, bits per sample. The order and widths are fixed by the format.
        put32(16);
        put16(1);
        put16(1);
        put32(RATE);
        put32(RATE * 2);
        put16(2);
        put16(16);
        out.write("data", 4);
        put32(dataBytes);
        for (const double s : samples) {
            // Clamping comes before scaling, because mixed notes can add up to more than 1 and
            // would overflow the 16-bit range.
            put16(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767))));
        }
        // A stream error stays set, so this single test also reports a failed open.
        return static_cast<bool>(out);
    }

private:
    std::vector<double> samples;
    std::uint32_t seed = 12345;
};

double Note(int semitonesFromA4)
{
    // Twelve semitones double the frequency: 0 gives 440 Hz, 12 gives 880 and -5 about 330.
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// Starts the notes step seconds apart and lets them ring over each other. Each gets a quieter
// octave above that dies away sooner, which gives a bell-like start. The track needs half a second
// after the last note's start, or the end is cut.
void Chime(Track& t, double start, std::initializer_list<int> notes, double step, double gain)
{
    double at = start;
    for (const int n : notes) {
        t.Tone(at, 0.5, Note(n), gain, Wave::Sine, 5.0);
        t.Tone(at, 0.5, Note(n + 12), gain * 0.3, Wave::Sine, 7.0);
        at += step;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <output folder>\n");
        return 2;
    }
    const fs::path dir = fs::path(argv[1]) / "sounds";
    // Makes missing parent folders too and accepts an existing one; on an error it throws.
    fs::create_directories(dir);
    int failures = 0;
    auto save = [&](const Track& track, const char* name) {
        if (!track.Save(dir / (std::string(name) + ".wav"))) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", name);
            ++failures;
        }
    };

    Track click(0.08);
    click.Tone(0, 0.06, 1800, 0.5, Wave::Sine, 60);
    click.Noise(0, 0.02, 0.2, 150, 0.6);
    save(click, "button_click");

    Track bubble(0.25);
    bubble.Tone(0, 0.2, 500, 0.5, Wave::Sine, 12, 1100);
    save(bubble, "chat_buble");

    Track pop(0.3);
    pop.Tone(0, 0.12, Note(7), 0.45, Wave::Sine, 18);
    pop.Tone(0.09, 0.2, Note(14), 0.45, Wave::Sine, 14);
    save(pop, "msg-pop");

    for (const auto& [name, pitch] :
        { std::pair{ "checker_move_1", 220.0 }, std::pair{ "checker_move_2", 160.0 } }) {
        Track knock(0.15);
        knock.Noise(0, 0.12, 0.8, 45, 0.25);
        knock.Tone(0, 0.1, pitch, 0.5, Wave::Sine, 40);
        save(knock, name);
    }

    for (const auto& [name, hits] : { std::pair{ "dice_roll_start", 9 }, std::pair{ "dice_roll_01", 6 } }) {
        Track dice(0.7);
        for (int i = 0; i < hits; ++i) {
            // Spreads the hits unevenly, so they sound like a rattle and not a beat. With 9 hits,
            // the first four fall at about 0.02, 0.075, 0.145 and 0.172 seconds.
            const double at = 0.02 + i * (0.6 / hits) * (0.7 + 0.3 * ((i * 37) % 5) / 5.0);
            // Each hit is 0.05 weaker than the one before; the ninth still has a gain of 0.3.
            dice.Noise(at, 0.06, 0.7 - i * 0.05, 70, 0.5);
            dice.Tone(at, 0.05, 900 + (i * 173) % 500, 0.15, Wave::Triangle, 80);
        }
        save(dice, name);
    }

    Track offer(0.8);
    Chime(offer, 0, { 0, 4, 7 }, 0.12, 0.35);
    save(offer, "double_offer");

    // Repeating clips are one loop long and end where they start.
    Track doubleTimer(1.0);
    doubleTimer.Tone(0, 0.08, 1000, 0.4, Wave::Square, 30);
    // Half a second after the first beep, so the spacing stays even when the one-second clip
    // repeats.
    doubleTimer.Tone(0.5, 0.08, 800, 0.4, Wave::Square, 30);
    save(doubleTimer, "double_timer");

    Track actionTimer(1.0);
    actionTimer.Tone(0, 0.07, 1320, 0.45, Wave::Triangle, 35);
    save(actionTimer, "timer_action");

    Track globalTimer(0.5);
    globalTimer.Tone(0, 0.1, 660, 0.5, Wave::Square, 25);
    save(globalTimer, "timer_global");

    Track findGame(2.0);
    for (int i = 0; i < 4; ++i) {
        // The last note ends at 1.85 seconds, inside the two-second loop.
        findGame.Tone(i * 0.5, 0.35, Note(i % 2 == 0 ? -5 : 0), 0.25, Wave::Sine, 6);
    }
    save(findGame, "find_game");

    Track found(0.9);
    Chime(found, 0, { 0, 7, 12 }, 0.1, 0.35);
    save(found, "opponent_found");

    Track lose(1.4);
    lose.Tone(0, 0.4, Note(0), 0.35, Wave::Triangle, 3);
    lose.Tone(0.35, 0.4, Note(-2), 0.35, Wave::Triangle, 3);
    // Slides down a semitone and ends exactly with the track.
    lose.Tone(0.7, 0.7, Note(-5), 0.35, Wave::Triangle, 2.5, Note(-6));
    save(lose, "lose");

    Track win(1.6);
    Chime(win, 0, { 0, 4, 7, 12, 16 }, 0.11, 0.3);
    // Held under the chime's tail; it starts after the last chime note, which comes in at 0.44.
    win.Tone(0.6, 0.9, Note(12), 0.25, Wave::Triangle, 2);
    save(win, "win");

    Track gem(0.9);
    Chime(gem, 0, { 12, 19, 24, 31 }, 0.07, 0.3);
    save(gem, "gem_bonus");

    Track level(1.5);
    Chime(level, 0, { 0, 5, 9, 12 }, 0.13, 0.3);
    level.Tone(0.55, 0.9, Note(17), 0.3, Wave::Sine, 2);
    save(level, "level_up");

    Track noMoves(0.5);
    noMoves.Tone(0, 0.18, 220, 0.4, Wave::Square, 8);
    noMoves.Tone(0.2, 0.25, 180, 0.4, Wave::Square, 8);
    save(noMoves, "no_moves");

    Track coin(0.5);
    coin.Tone(0, 0.08, Note(19), 0.4, Wave::Square, 20);
    coin.Tone(0.07, 0.4, Note(24), 0.4, Wave::Square, 9);
    save(coin, "coin");

    Track popup(0.3);
    popup.Tone(0, 0.25, 400, 0.4, Wave::Sine, 10, 900);
    save(popup, "popup_open");

    Track xp(0.8);
    xp.Tone(0, 0.7, 300, 0.35, Wave::Triangle, 3, 1500);
    Chime(xp, 0.35, { 24 }, 0.1, 0.25);
    save(xp, "xp");

    // Eight bars of soft chords that loop without a seam.
    constexpr double BAR = 2.0;
    // Four chords of two seconds each, eight seconds in all.
    Track music(BAR * 4);
    const int CHORDS[4][3] = { { -9, -5, -2 }, { -4, 0, 3 }, { -7, -3, 0 }, { -5, -1, 2 } };
    for (int bar = 0; bar < 4; ++bar) {
        for (const int n : CHORDS[bar]) {
            // Each chord lasts exactly its bar and fades to silence at the end, so the last one
            // closes quietly at the loop point. Low gains keep the three notes and the melody well
            // below the clamp.
            music.Tone(bar * BAR, BAR, Note(n), 0.09, Wave::Sine, 0.6);
        }
        for (int beat = 0; beat < 4; ++beat) {
            // Picks the chord notes in the order 0, 1, 2, 0, an octave higher, one every half
            // second.
            music.Tone(
                bar * BAR + beat * BAR / 4, 0.3, Note(CHORDS[bar][beat % 3] + 12), 0.05, Wave::Triangle, 6);
        }
    }
    save(music, "bg_music");

    // Returns 1 if at least one file could not be written, apart from the 2 for wrong usage.
    return failures == 0 ? 0 : 1;
}
