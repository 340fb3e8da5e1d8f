// The sound player's outputs, clip cache and sound rules.
#include "core/SoundPlayer.h"

#include <algorithm>
#include <stdexcept>

#include "core/Constants.h"
#include "core/CoreHooks.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/GameSoundNames.h"
#include "core/Logger.h"
#include "platform/audio/AudioSourceComponent.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Haptics.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/popup/Popup.h"

namespace {

// Turns bus events, popup animations and drawer openings into sounds. Each channel's handler picks
// a clip name, PlaySound takes the clip from the cache or loads it and checks the effects setting,
// and StartNow sends it to the looping timers output or plays it as a one-shot. Music has its own
// output and setting. The single player sits in a function-local slot, filled on first request,
// which must come after the engine and the AudioSystem are running.
std::unique_ptr<SoundPlayer>& Slot()
{
    static std::unique_ptr<SoundPlayer> player;
    return player;
}

// A persistent object carrying one output.
engine::Handle<audio::AudioSourceComponent> MakeOutput(std::string_view name)
{
    auto& object = engine::SceneObject::Create(std::string(name));
    // The player outlives scenes, so its outputs must do so too.
    object.MarkPersistent();
    return object.AddComponent<audio::AudioSourceComponent>(audio::AudioSystem::Instance())
        .GetHandle<audio::AudioSourceComponent>();
}

// Gives null once the output's component is gone, so later users test the result. The constructor
// can skip the test because it has just made the outputs.
audio::AudioSource* SourceOf(const engine::Handle<audio::AudioSourceComponent>& output)
{
    audio::AudioSourceComponent* const component = output.Get();
    return component != nullptr ? &component->Source() : nullptr;
}

void DestroyOutput(const engine::Handle<audio::AudioSourceComponent>& output)
{
    if (audio::AudioSourceComponent* const component = output.Get()) {
        component->Source().Stop();
        component->Object().Destroy();
    }
}

// Popups whose opening sounds the same in every scene.
constexpr std::array<std::string_view, 4> ANY_SCENE_POPUPS
    = { "FindGameDialog", "NotEnoughMoneyDialog", "videos_not_available", "resign" };
constexpr std::string_view FIND_GAME_POPUP = "FindGameDialog";
constexpr std::string_view WINNER_POPUP = "winner";
constexpr std::string_view GAME_OVER_POPUP = "game-over";
constexpr std::string_view ACCEPT_DOUBLE_POPUP = "accept_double";
constexpr std::string_view REROLL_POPUP = "reroll";

// The animation event carries its action as an int, so the enum values are converted here for the
// comparisons in OnPopupAnimation.
constexpr int POPUP_SHOWN = static_cast<int>(ui::PopupAction::Show);
constexpr int POPUP_HIDDEN = static_cast<int>(ui::PopupAction::Hide);

} // namespace

SoundPlayer& SoundPlayer::instance()
{
    auto& player = Slot();
    if (!player) {
        // The constructor is private, out of reach of std::make_unique. If it throws, the slot
        // stays empty and a later call tries again.
        player.reset(new SoundPlayer());
    }
    return *player;
}

bool SoundPlayer::HasInstance()
{
    return Slot() != nullptr;
}

void SoundPlayer::Release()
{
    Slot().reset();
}

SoundPlayer::SoundPlayer()
{
    // Checked before the first output is made, so this failure leaves no objects behind.
    if (!engine::Engine::HasInstance() || !audio::AudioSystem::HasInstance()) {
        throw std::logic_error("SoundPlayer needs a running engine and its AudioSystem");
    }
    audioPlayer = MakeOutput(AUDIO_HANDLER);
    musicPlayer = MakeOutput(MUSIC_HANDLER);
    timersPlayer = MakeOutput(TIMERS_HANDLER);

    audio::AudioSource& music = *Music();
    music.SetLoop(true);
    music.SetVolume(MUSIC_VOLUME);
    music.SetClip(audio::AudioSystem::Instance().LoadClip(
        std::string(SOUNDS_FOLDER) + std::string(GameSoundNames::BACKGROUND_MUSIC)));
    Timers()->SetLoop(true);

    localSubscription.Subscribe(
        Events::localEventHandlers, EventHandler::Of<&SoundPlayer::handleEvent>(this));
    remoteSubscription.Subscribe(
        Events::remoteEventHandlers, EventHandler::Of<&SoundPlayer::handleRemoteEvent>(this));
    if (ui::UiSystem::HasInstance()) {
        ui::UiSystem::Instance().GetPopups().SetDrawerCallback(
            [this](ui::DrawerAction action, const std::string& name) { OnDrawerAction(action, name); });
    }
    CheckShouldPlayMusic();
}

SoundPlayer::~SoundPlayer()
{
    // The drawer callback captures this. It must be cleared while the UI still exists, or the next
    // drawer action would call into a destroyed player.
    if (ui::UiSystem::HasInstance()) {
        ui::UiSystem::Instance().GetPopups().SetDrawerCallback(nullptr);
    }
    DestroyOutput(audioPlayer);
    DestroyOutput(musicPlayer);
    DestroyOutput(timersPlayer);
}

bool SoundPlayer::IsRepeating(std::string_view clipName)
{
    return std::find(REPEATING_CLIPS.begin(), REPEATING_CLIPS.end(), clipName) != REPEATING_CLIPS.end();
}

bool SoundPlayer::SoundEnabled()
{
    return Constants::IsSettingEnabled(SOUND_SETTING, SOUND_SETTING_DEFAULT);
}

audio::AudioSource* SoundPlayer::Timers() const
{
    return SourceOf(timersPlayer);
}

audio::AudioSource* SoundPlayer::Music() const
{
    return SourceOf(musicPlayer);
}

std::shared_ptr<audio::AudioClip> SoundPlayer::Clip(std::string_view fileName)
{
    // The map's transparent comparison lets a string_view be looked up without building a string.
    if (const auto cached = cachedSounds.find(fileName); cached != cachedSounds.end()) {
        return cached->second;
    }
    auto clip = audio::AudioSystem::Instance().LoadClip(std::string(SOUNDS_FOLDER) + std::string(fileName));
    // A failed load is not cached, so the next request for that name tries again.
    if (clip) {
        cachedSounds.emplace(std::string(fileName), clip);
    }
    return clip;
}

void SoundPlayer::PlaySound(std::string_view fileName, double /*delay*/)
{
    // The clip is fetched before the effects setting is looked at, so a muted request still loads
    // and caches it.
    auto clip = Clip(fileName);
    if (!clip) {
        Logger::LogWarning("SoundPlayer: no clip " + std::string(fileName));
        return;
    }
    PlaySound(render::Vec2{}, std::move(clip), 0.0);
}

void SoundPlayer::PlaySound(render::Vec2 position, std::shared_ptr<audio::AudioClip> clip, double delay)
{
    if (!SoundEnabled()) {
        Logger::Log("SoundDisabled");
        return;
    }
    if (!clip) {
        return;
    }
    Logger::Log("SoundEnabled: " + clip->Name());
    if (delay == 0.0) {
        StartNow(position, clip);
        return;
    }
    // Release may destroy the player during the wait. The weak copy of lifeToken then reads as
    // expired, and the callback returns without touching this. The lambda holds its own share of
    // the clip, so the clip lasts until the callback has run.
    ExtensionMethods::DoAfter(delay, [this, alive = std::weak_ptr<const char>(lifeToken), position, clip] {
        if (!alive.expired()) {
            StartNow(position, clip);
        }
    });
}

void SoundPlayer::StartNow(render::Vec2 position, const std::shared_ptr<audio::AudioClip>& clip)
{
    // The clip's own name decides the route: "find_game" loops on the timers output, while a name
    // outside REPEATING_CLIPS is a one-shot. Only one-shots use the position.
    if (!IsRepeating(clip->Name())) {
        audio::AudioSystem::Instance().PlayOneShot(clip, position);
        return;
    }
    if (audio::AudioSource* const timers = Timers()) {
        // One output carries all the loops, so starting "double_timer" while "find_game" runs ends
        // the latter.
        timers->Stop();
        timers->SetClip(clip);
        timers->SetLoop(true);
        timers->Play();
    }
}

void SoundPlayer::ButtonClicked()
{
    PlaySound(GameSoundNames::BUTTON_CLICK);
}

// The name check matters because the loops share one output: an event that ends the game search
// must not silence a countdown that has since replaced the search sound.
void SoundPlayer::StopTimerIfSoundIs(std::string_view soundName)
{
    audio::AudioSource* const timers = Timers();
    if (timers != nullptr && timers->IsPlaying() && timers->ClipName() == soundName) {
        timers->Stop();
    }
}

void SoundPlayer::StopTimers()
{
    if (audio::AudioSource* const timers = Timers(); timers != nullptr && timers->IsPlaying()) {
        timers->Stop();
    }
}

void SoundPlayer::CheckShouldPlayMusic()
{
    audio::AudioSource* const music = Music();
    if (music == nullptr) {
        return;
    }
    const bool wanted = Constants::IsSettingEnabled(MUSIC_SETTING, MUSIC_SETTING_DEFAULT);
    // Play and Stop are called only when the setting and the output disagree, so a change to some
    // other setting does not disturb running music.
    if (wanted && !music->IsPlaying()) {
        music->Play();
    } else if (!wanted && music->IsPlaying()) {
        music->Stop();
    }
}

void SoundPlayer::OnSettingsChanged()
{
    CheckShouldPlayMusic();
    // A countdown loop must not go on ticking once effects are switched off.
    if (!SoundEnabled()) {
        StopTimers();
    }
}

// Without a current match turn nothing plays. Once the turn is decided, each roll gets the
// ordinary sound. Before that only the first roll is heard: it clears firstRoll, so if the opening
// has to be rolled again, the second roll is silent. GAME_STARTS and GAME_RESULT set the flag
// again.
void SoundPlayer::OnDiceRollStarted()
{
    const auto turn = CoreHooks::CurrentMatchTurn();
    if (!turn) {
        return;
    }
    if (turn->turnDecided) {
        PlaySound(GameSoundNames::ROLL_DICE);
    } else if (firstRoll) {
        PlaySound(GameSoundNames::FIRST_DICE_ROLL);
        firstRoll = false;
    }
}

void SoundPlayer::OnPopupAnimation(const ui::Popup* popup, int type)
{
    // The sender of the event may not be a popup, in which case there is nothing to identify.
    if (popup == nullptr) {
        return;
    }
    const std::string& name = popup->Name();
    // Hiding is silent except for the reroll popup, whose dice sound belongs to its closing.
    if (type == POPUP_HIDDEN) {
        if (name == REROLL_POPUP) {
            PlaySound(GameSoundNames::REROLL_DICE);
        }
        return;
    }
    if (type != POPUP_SHOWN) {
        return;
    }
    const bool anyScene
        = std::find(ANY_SCENE_POPUPS.begin(), ANY_SCENE_POPUPS.end(), name) != ANY_SCENE_POPUPS.end();
    // In the main and splash scenes this branch takes every popup, so one named "winner" gets the
    // plain opening sound there. The special sounds below are reached only in other scenes, and
    // only by popups outside ANY_SCENE_POPUPS.
    if (Constants::isMainScene() || Constants::isSplashScene() || anyScene) {
        Logger::Log("SoundPlayer: showing popup: " + name);
        PlaySound(name == FIND_GAME_POPUP ? GameSoundNames::FIND_GAME : GameSoundNames::POPUP_OPEN);
        return;
    }
    if (const auto controllerPopups = CoreHooks::GetGameScenePopups()) {
        // These two are recognised by object, not by name. The popup is known to be non-null here,
        // so a handle whose popup is gone cannot match.
        if (controllerPopups->gemBonusPopup.Get() == popup) {
            PlaySound(GameSoundNames::GEM_BONUS);
            return;
        }
        if (controllerPopups->levelUpPopup.Get() == popup) {
            PlaySound(GameSoundNames::LEVEL_UP);
            return;
        }
    }
    // A popup that matches none of these names opens without a sound.
    if (name == WINNER_POPUP) {
        PlaySound(GameSoundNames::YOU_WIN);
    } else if (name == GAME_OVER_POPUP) {
        PlaySound(GameSoundNames::YOU_LOOSE);
    } else if (name == ACCEPT_DOUBLE_POPUP) {
        PlaySound(GameSoundNames::DOUBLE_REQUEST_ARRIVED);
    }
}

void SoundPlayer::OnDrawerAction(ui::DrawerAction action, const std::string& drawerName)
{
    if (action == ui::DrawerAction::Open && drawerName == LEFT_DRAWER) {
        PlaySound(GameSoundNames::POPUP_OPEN);
    }
}

// Maps events of the local channel to sounds and ignores other ids. Only the popup animation and
// the drag response read the payload, so only those two depend on its type.
void SoundPlayer::handleEvent(EventSender sender, int eventId, const std::any& data)
{
    switch (eventId) {
    case Events::BASE_POPUP_ANIMATION_EVENT:
        OnPopupAnimation(sender.As<ui::Popup>(), Events::DataOf<Events::BASE_POPUP_ANIMATION_EVENT>(data));
        break;
    case Events::GAME_FOUND:
        // Ends the search loop, or whatever else is looping, before the found sound. This also
        // works with effects off, since stopping does not look at the setting.
        StopTimers();
        PlaySound(GameSoundNames::OPPONENT_FOUND);
        // The impact does not go through PlaySound, so switching effects off does not skip it.
        audio::Haptics::Impact();
        break;
    case Events::COLLECT_DOUBLE_XP:
        PlaySound(GameSoundNames::COLLECT_DOUBLE_XP);
        break;
    case Events::COLLECT_AD_REWARD:
    case Events::FREE_COIN_COLLECTED:
    case Events::COLLECT_REWARD:
        PlaySound(GameSoundNames::FREE_COIN_COLLECTED);
        break;
    case Events::DICE_ROLL_STARTED:
        OnDiceRollStarted();
        break;
    case Events::GAME_STARTS:
        // A match left without a result must not silence the next opening roll.
        firstRoll = true;
        break;
    case Events::GAME_RESULT:
        // Made ready here as well as at GAME_STARTS, so the next opening roll is heard whichever
        // event comes first.
        firstRoll = true;
        StopTimers();
        break;
    case Events::CHECKER_DRAG_STARTS:
        PlaySound(GameSoundNames::CHECKER_MOVES);
        break;
    case Events::FIND_GAME_ERROR:
    case Events::CANCEL_FIND_GAME_CLICKED:
        StopTimerIfSoundIs(GameSoundNames::FIND_GAME);
        break;
    case Events::SETTINGS_CHANGED:
        OnSettingsChanged();
        break;
    case Events::DRAG_ATTEMPT_RESPONSE:
        // A false payload is a refused drag. It is heard only while a match turn exists and
        // belongs to this player.
        if (!Events::DataOf<Events::DRAG_ATTEMPT_RESPONSE>(data)) {
            if (const auto turn = CoreHooks::CurrentMatchTurn(); turn && turn->isMyTurn) {
                PlaySound(GameSoundNames::CANT_MOVE_CHECKER);
            }
        }
        break;
    case Events::DONE_CLICKED:
        // Stops any loop, whatever its name, unlike the cases below, which end one particular
        // sound and leave others running.
        StopTimers();
        break;
    case Events::ACTION_TIME_FINISHED:
        StopTimerIfSoundIs(GameSoundNames::ACTION_TIME_10_SECONDS);
        break;
    case Events::DOUBLE_OFFER_ACCEPT_CLICKED:
    case Events::DOUBLE_OFFER_REJECT_CLICKED:
    case Events::DOUBLE_OFFER_REDOUBLE_CLICKED:
        StopTimerIfSoundIs(GameSoundNames::DOUBLE_COUNT_DOWN);
        break;
    case Events::SHOWING_OUT_BUBBLE:
        PlaySound(GameSoundNames::CHAT_BUBBLE);
        break;
    default:
        break;
    }
}

// Maps events caused by the opponent to sounds. Neither the sender nor the payload is needed, as
// the id alone decides.
void SoundPlayer::handleRemoteEvent(EventSender /*sender*/, int eventId, const std::any& /*data*/)
{
    switch (eventId) {
    case Events::O_EMOJI_RECEIVED:
        PlaySound(GameSoundNames::CHAT_BUBBLE);
        break;
    case Events::O_DOUBLE_OFFERED:
        // This countdown is stopped from both channels: by the opponent's response below, or by
        // the player's own accept, reject or redouble click in handleEvent.
        PlaySound(GameSoundNames::DOUBLE_COUNT_DOWN);
        break;
    case Events::O_CHECKER_MOVED:
        PlaySound(GameSoundNames::CHECKER_MOVES);
        break;
    case Events::O_DOUBLE_OFFER_RESPONSE:
        StopTimerIfSoundIs(GameSoundNames::DOUBLE_COUNT_DOWN);
        break;
    default:
        break;
    }
}
