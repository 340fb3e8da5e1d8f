// The game's sound service: its three outputs (effects, music, the looping
// timers), clips loaded by name and kept, background music that follows the
// player's setting, and the rules that turn bus events and popup animations
// into sounds, so that game logic never plays a sound itself. A few callers
// play sounds directly (turn clocks, lobby lights, chat).
//
//     SoundPlayer::instance().PlaySound(GameSoundNames::ACTION_TIME_10_SECONDS);
//     SoundPlayer::instance().StopTimerIfSoundIs(GameSoundNames::ACTION_TIME_10_SECONDS);
#pragma once

#include <any>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/EventSender.h"
#include "core/EventSubscription.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Handle.h"
#include "platform/render/Geometry.h"

namespace audio {
class AudioSource;
class AudioSourceComponent;
} // namespace audio
namespace ui {
class Popup;
enum class DrawerAction;
} // namespace ui

class SoundPlayer {
public:
    static constexpr std::string_view SOUNDS_FOLDER = "sounds/";
    static constexpr std::string_view SOUND_SETTING = "sets-sound";
    static constexpr int SOUND_SETTING_DEFAULT = 1;
    static constexpr std::string_view MUSIC_SETTING = "sets-music";
    static constexpr int MUSIC_SETTING_DEFAULT = 0;
    static constexpr float MUSIC_VOLUME = 0.6f;
    static constexpr std::string_view AUDIO_HANDLER = "AudioHandler";
    static constexpr std::string_view MUSIC_HANDLER = "MusicHandler";
    static constexpr std::string_view TIMERS_HANDLER = "TimersAudioHandler";
    // Clips that loop on the timers output until stopped; every other clip plays once.
    static constexpr std::array<std::string_view, 4> REPEATING_CLIPS
        = { "find_game", "timer_action", "double_timer", "timer_global" };
    // The drawer whose opening sounds like a popup.
    static constexpr std::string_view LEFT_DRAWER = "Drawer - Left";

    // The process's player, made on first use: it needs the running engine and
    // its AudioSystem (and hooks the popup toolkit when the UI is installed).
    static SoundPlayer& instance();
    static bool HasInstance();
    // Silences and removes it, with its outputs; the next instance() makes a new one.
    // The program calls it before the AudioSystem goes.
    static void Release();

    // The player for as long as this lives (the program's run): declared after
    // the AudioSystem, so that the player goes first.
    class Scope {
    public:
        Scope() { instance(); }
        ~Scope() { Release(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Plays the named clip (loaded once from "sounds/" + name) at once; the delay is not used.
    void PlaySound(std::string_view fileName, double delay = 0.0);
    // Plays the clip, after delay seconds of real time when not 0: a repeating
    // clip replaces whatever loops on the timers output, any other plays once
    // at position and overlaps freely. Nothing plays while effects are off.
    void PlaySound(render::Vec2 position, std::shared_ptr<audio::AudioClip> clip, double delay);
    void ButtonClicked();
    // Stops the timers output only while it plays a clip of that name.
    void StopTimerIfSoundIs(std::string_view soundName);
    // Starts or stops the music as "sets-music" says; leaves it alone when it already agrees.
    void CheckShouldPlayMusic();

    // The sound rules of the two channels.
    void handleEvent(EventSender sender, int eventId, const std::any& data);
    void handleRemoteEvent(EventSender sender, int eventId, const std::any& data);

    // The outputs, each on its persistent object; gone once released.
    engine::Handle<audio::AudioSourceComponent> audioPlayer;
    engine::Handle<audio::AudioSourceComponent> musicPlayer;
    engine::Handle<audio::AudioSourceComponent> timersPlayer;
    std::map<std::string, std::shared_ptr<audio::AudioClip>, std::less<>> cachedSounds;
    // The opening roll's sound has not been played yet in this match.
    bool firstRoll = true;

private:
    SoundPlayer();

    static bool IsRepeating(std::string_view clipName);
    static bool SoundEnabled();
    std::shared_ptr<audio::AudioClip> Clip(std::string_view fileName);
    void StartNow(render::Vec2 position, const std::shared_ptr<audio::AudioClip>& clip);
    audio::AudioSource* Timers() const;
    audio::AudioSource* Music() const;
    void StopTimers();

    void OnPopupAnimation(const ui::Popup* popup, int type);
    void OnDrawerAction(ui::DrawerAction action, const std::string& drawerName);
    void OnDiceRollStarted();
    void OnSettingsChanged();

    // Read by delayed plays, which do nothing once the player is gone.
    std::shared_ptr<const char> lifeToken = std::make_shared<const char>('\0');
    EventSubscription localSubscription;
    EventSubscription remoteSubscription;
};
