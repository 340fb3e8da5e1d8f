// The action clock, the time bank and what holds, moves or re-places them.
#include "match/InfoPanel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/AppPreferences.h"
#include "core/Constants.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/GameSoundNames.h"
#include "core/Logger.h"
#include "core/PingChecker.h"
#include "core/SoundPlayer.h"
#include "core/TimestampResolver.h"
#include "match/GameController.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/popup/Popup.h"

namespace {

// Runs the turn clock on two tweens, an action clock and then a time bank. Turn events reach
// StartOrStop, and StartTimer places the action clock by the age of the roll. ActionEnd passes a
// spent action clock to GoToPenaltyState, which ends in PENALTY_FINISHED if the bank runs dry
// first. StopTimer writes the bank used back to penaltyConsumedF, which carries from turn to turn.
// Deferred steps and tween callbacks compare their copy of generation with the current one, so a
// start or stop makes the older ones do nothing.
constexpr const char* RECEIVE_EMOTICONS_KEY = "sets-rec-emoticons";
constexpr int HIDE = static_cast<int>(ui::PopupAction::Hide);

ui::Tweens& Tweens()
{
    return ui::UiSystem::Instance().GetTweens();
}

} // namespace

InfoPanel::InfoPanel()
    : EventHandlerComponent(true)
{
}

InfoPanel::~InfoPanel()
{
    KillClocks();
}

InfoPanel& InfoPanel::Create(
    engine::SceneObject& place, bool isUserPanel, engine::Handle<::GameController> owner)
{
    const render::Sprite ring = ui::UiFactory::Sprite("Images/board/dice_ring");
    ui::Image& glow = ui::UiFactory::CreateImage(place, "TimerGlow", { 5, 5, 170, 170 }, ring);
    glow.SetColor(render::Color{ 1.0f, 0.9f, 0.4f, 0.5f });
    ui::Image& timer
        = ui::UiFactory::CreateImage(place, "Timer", { 10, 10, 160, 160 }, ring, ui::ImageType::Filled);
    timer.SetFillMethod(render::FillMethod::Vertical, render::FillOrigin::End);
    ui::Label& seconds = ui::UiFactory::CreateLabel(place, "TimerText", { 20, 20, 140, 140 }, "", 64);
    seconds.SetMode(ui::TextMode::Plain);
    ui::Image& action = ui::UiFactory::CreateImage(place, "Action", { 800, 50, 80, 80 }, render::Sprite());
    // Shown only once it has its picture (an image without one is a white box); the user's
    // resign is the screen's own button, so the user's stays hidden.
    action.Object().SetActive(false);
    // AddComponent runs Wake at once, while IsUserPanel is still false and Action is empty, so
    // that first ShowAction changes nothing. Start reads GameController for the durations, so the
    // handle has to be in place before Start runs.
    InfoPanel& panel = place.AddComponent<InfoPanel>();
    panel.GameController = std::move(owner);
    panel.IsUserPanel = isUserPanel;
    panel.Timer = timer.GetHandle<ui::Image>();
    panel.TimerText = seconds.GetHandle<ui::Label>();
    panel.TimerGlow = glow.Object().GetHandle();
    panel.Action = action.GetHandle<ui::Image>();
    panel.TimerNormal = ring;
    // Both states use the same ring here, so only the text colour tells them apart. The sprite
    // must still be set, because GoToPenaltyState returns early without one and the bank would not
    // run.
    panel.TimerPenalty = ring;
    panel.ActionResign = ui::UiFactory::Sprite("Images/ui/button_orange");
    panel.ShowClock(false);
    // The panel woke as it was added, before its references were set.
    panel.ShowAction();
    return panel;
}

std::string InfoPanel::Tag() const
{
    return IsUserPanel ? "IP:user:" : "IP:opponent:";
}

// False on the user's own panel even in a match against the bot, and false until Start has found a
// match.
bool InfoPanel::IsBotPanel() const
{
    return !IsUserPanel && match && match->isBot;
}

bool InfoPanel::IsGameplay() const
{
    return Constants::isGameplayScene();
}

// Time since startup, not server time. Use it only for differences between two readings on this
// device, as OnAppPause does, and never against rollTimestamp.
std::int64_t InfoPanel::DeviceMs()
{
    return std::llround(engine::Time::RealtimeSinceStartup() * 1000.0);
}

void InfoPanel::Wake()
{
    ShowAction();
}

void InfoPanel::ShowAction()
{
    if (IsUserPanel) {
        if (ui::Image* action = Action.Get()) {
            action->SetSprite(ActionResign);
        }
    } else {
        ShowChatAction();
        if (ui::Image* action = Action.Get()) {
            action->Object().SetActive(true);
        }
    }
}

void InfoPanel::Start()
{
    // The match is taken once and shared from then on. The board gives its times in seconds and
    // the panel keeps milliseconds, so an ActionTime of 30 becomes 30000. With no controller both
    // durations stay zero.
    match = GameMatchHooks::CurrentMatch();
    if (const ::GameController* controller = GameController.Get()) {
        TimerDuration = controller->BackgammonBoard.ActionTime * 1000;
        PenaltyDuration = controller->BackgammonBoard.GlobalTime * 1000;
    }
}

void InfoPanel::OnDestroy()
{
    KillClocks();
}

void InfoPanel::ShowChatAction()
{
    const ::GameController* controller = GameController.Get();
    ui::Image* action = Action.Get();
    if (controller == nullptr || action == nullptr) {
        return;
    }
    // The default of 1 means the normal picture is shown until the player has changed the setting.
    action->SetSprite(AppPreferences::GetInt(RECEIVE_EMOTICONS_KEY, 1) == 1
            ? controller->ChatActionNormalImage
            : controller->ChatActionDisabledImage);
}

void InfoPanel::ShowClock(bool visible)
{
    if (ui::Image* timer = Timer.Get()) {
        timer->Object().SetActive(visible);
    }
    if (ui::Label* text = TimerText.Get()) {
        text->Object().SetActive(visible);
    }
    if (engine::SceneObject* glow = TimerGlow.Get()) {
        glow->SetActive(visible);
    }
}

// Drops the tweens without saving the bank position or touching the flags and generation.
// StopTimer therefore reads the elapsed bank before it calls this. The destructor and OnDestroy
// need it too, as the tween callbacks hold a plain this pointer.
void InfoPanel::KillClocks()
{
    if (actionTimeAnimator) {
        actionTimeAnimator->Kill();
        actionTimeAnimator.reset();
    }
    if (penaltyTimeAnimator) {
        penaltyTimeAnimator->Kill();
        penaltyTimeAnimator.reset();
    }
}

void InfoPanel::StartOrStop()
{
    if (!match) {
        return;
    }
    // The two values are equal for the user's panel on the user's turn and for the opponent's
    // panel on the other turn, so of the two panels one starts and the other stops on the same
    // event.
    if (IsUserPanel == match->isMyTurn) {
        StartTimer();
    } else {
        StopTimer();
    }
}

void InfoPanel::StartTimer()
{
    if (!match || match->gameFinished || !IsGameplay()) {
        return;
    }
    const std::int64_t now = TimestampResolver::GetServerCurrentTimestamp();
    Logger::Log(fmt::format("{} StartTimer: now: {}, rollTimestamp: {}, action: {} ms, bank: {} ms", Tag(),
        now, match->rollTimestamp, TimerDuration, PenaltyDuration));
    // The old tweens go first and generation moves on, so an end step still waiting out its delay
    // from the previous clock cannot end the new one.
    KillClocks();
    ++generation;
    ShowClock(true);
    if (ui::Label* text = TimerText.Get()) {
        text->SetColor(TimerTextColorNormal);
    }
    if (ui::Image* timer = Timer.Get()) {
        timer->SetSprite(TimerNormal);
    }
    TimerStarted = true;
    InPenaltyState = false;
    paused = false;
    // Set to true on the opponent's panel, which marks its warning as already played and keeps it
    // silent.
    audioPlayed = !IsUserPanel;
    // Must be saved before PlaceActionClock, which may add an overrun to penaltyConsumedF straight
    // away. OnNetworkChanged goes back to this value before it starts the same turn again.
    bankAtTurnStart = penaltyConsumedF;
    PlaceActionClock(now - match->rollTimestamp);
}

// Builds a countdown of the full action time, then jumps it to the turn's age. With 30 s of action
// time and a roll 3.4 s old, the tween goes to 3.4 and the label shows 30 - 3 = 27. With a roll
// 34.5 s old the action clock is over, 4.5 s are charged to the bank and ActionEnd follows at
// once.
void InfoPanel::PlaceActionClock(std::int64_t elapsedMs)
{
    const int actionSeconds = TimerDuration / 1000;
    const std::uint64_t clock = generation;
    actionTimeAnimator = Tweens().Int(actionSeconds, 0, actionSeconds, [this, clock](int shown) {
        if (clock != generation) {
            return;
        }
        if (paused) {
            pauseTime = DeviceMs();
        }
        if (shown != currentVisibleTime) {
            ShowSeconds(shown, false);
        }
        if (actionTimeAnimator) {
            Fill(actionTimeAnimator->Elapsed(), actionTimeAnimator->Duration());
        }
    });
    // The end step runs after a delay, when the panel may be gone. It therefore holds a handle
    // that can be tested, not this.
    const engine::Handle<InfoPanel> self = GetHandle<InfoPanel>();
    actionTimeAnimator->OnComplete([self, clock] {
        ExtensionMethods::DoAfter(END_DELAY_SECONDS, [self, clock] {
            if (self && self->generation == clock) {
                self->ActionEnd();
            }
        });
    });
    // A roll stamped ahead of this device's server clock starts the clock at its full length.
    const double place = std::max<double>(0.0, static_cast<double>(elapsedMs) / 1000.0);
    actionTimeAnimator->Goto(std::min<double>(place, actionSeconds));
    currentVisibleTime = -1;
    ShowSeconds(std::max(0, actionSeconds - static_cast<int>(std::floor(place))), false);
    // The bot's clock is dropped by the age of its turn, even if action time remains. The later
    // bot check is reached only when the action time is 15 s or shorter.
    if (IsBotPanel() && place > BOT_CLOCK_SHOWN_SECONDS) {
        StopTimer();
        return;
    }
    if (elapsedMs < TimerDuration) {
        return;
    }
    if (IsBotPanel()) {
        StopTimer();
        return;
    }
    // The overrun is added before ActionEnd, because GoToPenaltyState places the bank by
    // penaltyConsumedF and would otherwise give that time back to the player.
    const float over = static_cast<float>(elapsedMs - TimerDuration) / 1000.0f;
    if (over > 0.0f) {
        penaltyConsumedF += over;
    }
    Logger::Log(fmt::format("{} PassedGreaterThanTimeDuration. Left: {}", Tag(), penaltyConsumedF));
    actionTimeAnimator->Kill();
    ActionEnd();
}

void InfoPanel::ShowSeconds(int seconds, bool bank)
{
    currentVisibleTime = seconds;
    if (ui::Label* text = TimerText.Get()) {
        text->SetText(std::to_string(seconds));
    }
    const int warnAt = bank ? PenaltyTimeWarnPoint : ActionTimeWarnPoint;
    // The warning sounds once per phase, at or below the warn point, and only for the user in
    // turn. Using a threshold and not an exact second lets a clock placed late, say at 3 s, still
    // warn. The flag is set before the player is looked up, so a missing SoundPlayer also uses up
    // the warning.
    if (seconds <= warnAt && !audioPlayed && IsUserPanel && match && match->isMyTurn) {
        audioPlayed = true;
        if (!SoundPlayer::HasInstance()) {
            return;
        }
        SoundPlayer::instance().PlaySound(
            bank ? GameSoundNames::PENALTY_TIME_10_SECONDS : GameSoundNames::ACTION_TIME_10_SECONDS);
    }
}

void InfoPanel::Fill(double elapsed, double duration)
{
    // The ring shows the share that is left: 7.5 s gone of 30 gives 0.75. The duration test avoids
    // a division by zero, and the clamp keeps the fill between 0 and 1.
    if (ui::Image* timer = Timer.Get(); timer != nullptr && duration > 0.0) {
        timer->SetFillAmount(static_cast<float>(1.0 - std::clamp(elapsed / duration, 0.0, 1.0)));
    }
}

// Reached from the action tween's delayed end, or directly when the turn is found to be past its
// action time. A clock already stopped does nothing, and the bot has no bank, so its clock just
// stops. Otherwise ACTION_TIME_FINISHED is raised before the bank starts.
void InfoPanel::ActionEnd()
{
    pauseTime = 0;
    if (!TimerStarted) {
        return;
    }
    if (IsBotPanel()) {
        StopTimer();
        return;
    }
    if (match && !match->gameFinished) {
        Events::ariseHandlers<Events::ACTION_TIME_FINISHED>(this);
        GoToPenaltyState();
    }
}

void InfoPanel::GoToPenaltyState()
{
    if (penaltyTimeAnimator) {
        penaltyTimeAnimator->Kill();
        penaltyTimeAnimator.reset();
    }
    ui::Image* timer = Timer.Get();
    if (timer == nullptr || !TimerPenalty) {
        return;
    }
    timer->SetSprite(TimerPenalty);
    if (ui::Label* text = TimerText.Get()) {
        text->SetColor(TimerTextColorPenalty);
    }
    InPenaltyState = true;
    // Cleared again for the user, so the bank gives its own warning even if the action clock
    // already gave one.
    audioPlayed = !IsUserPanel;
    // A bank already used up, for example by an overrun, gets no tween. The flags are cleared
    // before PENALTY_FINISHED goes out, so a handler that calls Pause or Resume finds no running
    // clock.
    if (penaltyConsumedF * 1000.0f >= static_cast<float>(PenaltyDuration)) {
        TimerStarted = false;
        InPenaltyState = false;
        Events::ariseHandlers<Events::PENALTY_FINISHED>(this);
        StopTimer();
        return;
    }
    const float bank = static_cast<float>(PenaltyDuration) / 1000.0f;
    const std::uint64_t clock = generation;
    // The tween spans the whole bank, not just what is left, and is then moved to
    // penaltyConsumedF. Its elapsed time is thus the bank used in the whole game, and the ring
    // shows the share of the full bank.
    penaltyTimeAnimator = Tweens().Float(bank, 0.0f, bank, [this, clock](float left) {
        if (clock != generation) {
            return;
        }
        if (paused) {
            pauseTime = DeviceMs();
        }
        const int shown = static_cast<int>(std::ceil(left));
        if (shown != currentVisibleTime) {
            ShowSeconds(shown, true);
        }
        if (penaltyTimeAnimator) {
            Fill(penaltyTimeAnimator->Elapsed(), penaltyTimeAnimator->Duration());
        }
    });
    const engine::Handle<InfoPanel> self = GetHandle<InfoPanel>();
    penaltyTimeAnimator->OnComplete([self, clock] {
        // A tween that completes after its clock was replaced or stopped must not cost the side
        // the game, so the state is checked here and generation once more after the delay.
        if (!self || self->generation != clock || !self->TimerStarted || !self->InPenaltyState) {
            return;
        }
        Logger::Log(self->Tag() + " EndOfPenalty");
        // Cleared at once, so Pause, Resume and OnAppPause ignore the clock during the delay. A
        // start or stop within that delay changes generation, and PENALTY_FINISHED is then not
        // raised.
        self->TimerStarted = false;
        ExtensionMethods::DoAfter(END_DELAY_SECONDS, [self, clock] {
            if (self && self->generation == clock) {
                Events::ariseHandlers<Events::PENALTY_FINISHED>(self.Get());
                self->penaltyTimeAnimator.reset();
                self->StopTimer();
            }
        });
    });
    Logger::Log(fmt::format("{} penaltyFullPose: {}", Tag(), penaltyConsumedF));
    currentVisibleTime = -1;
    penaltyTimeAnimator->Goto(penaltyConsumedF);
    // Rounded up, so 0 appears only when the bank is empty: a bank of 60 s with 12.5 s used leaves
    // 47.5 and shows 48.
    ShowSeconds(static_cast<int>(std::ceil(bank - penaltyConsumedF)), true);
}

void InfoPanel::EndOfPenalty()
{
    TimerStarted = false;
    if (penaltyTimeAnimator) {
        penaltyTimeAnimator->Kill();
        penaltyTimeAnimator.reset();
    }
    if (IsGameplay()) {
        Events::ariseHandlers<Events::PENALTY_FINISHED>(this);
    }
}

void InfoPanel::StopTimer()
{
    if (!IsGameplay()) {
        return;
    }
    // Moved on even if no clock is running, which also cancels an end step still waiting out its
    // delay.
    ++generation;
    if (penaltyTimeAnimator && penaltyTimeAnimator->IsActive()) {
        // Assigned, not added, since the bank tween began at the earlier total: placed at 12.5 s
        // and run for 4 s, it reads 16.5. It has to be read before KillClocks drops the tween.
        penaltyConsumedF = static_cast<float>(penaltyTimeAnimator->Elapsed());
        Logger::Log(fmt::format("{} PenaltyConsumed: {}", Tag(), penaltyConsumedF));
    }
    TimerStarted = false;
    InPenaltyState = false;
    audioPlayed = false;
    paused = false;
    KillClocks();
    ShowClock(false);
}

// Holds whichever tween is current at its position, so held time is not charged. TimerStarted
// stays true, which is how Resume and OnNetworkChanged recognise a held clock. A second call, or
// one on the panel not in turn, does nothing.
void InfoPanel::Pause()
{
    const ui::TweenPtr& running = InPenaltyState ? penaltyTimeAnimator : actionTimeAnimator;
    if (!TimerStarted || paused || !running) {
        return;
    }
    running->Pause();
    paused = true;
}

void InfoPanel::Resume()
{
    Logger::Log(fmt::format("{} Resume {}, WasPaused: {}", Tag(), TimerStarted, paused));
    const ui::TweenPtr& running = InPenaltyState ? penaltyTimeAnimator : actionTimeAnimator;
    if (!TimerStarted || !paused || !IsGameplay() || !running) {
        return;
    }
    running->Play();
    paused = false;
}

void InfoPanel::OnAppPause(bool pausedNow)
{
    // A repeated notification with the same state is ignored, so one absence is not counted twice.
    if (!IsGameplay() || !match || pausedNow == onPause) {
        return;
    }
    onPause = pausedNow;
    const bool inTurn = IsUserPanel == match->isMyTurn;
    if (!inTurn || !TimerStarted || paused) {
        // A held clock does not take the time away: the double's own timers govern that phase.
        pauseTime = 0;
        return;
    }
    if (pausedNow) {
        pauseTime = DeviceMs();
        Logger::Log(fmt::format("{} paused:Penalty? {}", Tag(), InPenaltyState));
        return;
    }
    if (pauseTime == 0) {
        return;
    }
    const double away = static_cast<double>(DeviceMs() - pauseTime) / 1000.0;
    Logger::Log(fmt::format("{} PassedTime: {}", Tag(), away));
    pauseTime = DeviceMs();
    // Time away is taken from the bank, held to its length so the tween is not sent past its end.
    if (InPenaltyState && penaltyTimeAnimator) {
        penaltyTimeAnimator->Goto(
            std::min(penaltyTimeAnimator->Elapsed() + away, penaltyTimeAnimator->Duration()));
        if (IsBotPanel()) {
            penaltyTimeAnimator->Kill();
            StopTimer();
        }
        return;
    }
    if (!actionTimeAnimator) {
        return;
    }
    const double place = actionTimeAnimator->Elapsed() + away;
    const double length = actionTimeAnimator->Duration();
    // Time away beyond the action clock goes to the bank: 20 s elapsed plus 14 s away is 34 of 30,
    // so 4 s are charged before ActionEnd places the bank. The bot is not charged.
    if (place > length) {
        const double left = place - length;
        Logger::Log(fmt::format("{} Left:{}", Tag(), left));
        if (!IsBotPanel()) {
            penaltyConsumedF += static_cast<float>(left);
        }
        actionTimeAnimator->Kill();
        ActionEnd();
        if (IsBotPanel()) {
            StopTimer();
        }
    } else if (IsBotPanel() && away > BOT_CLOCK_SHOWN_SECONDS) {
        StopTimer();
    } else {
        actionTimeAnimator->Goto(place);
    }
}

// Only the opponent's clock reacts, and the user's keeps running through a network change. Against
// a human the turn is placed again by server time; against the bot the offline time is added on
// this device.
void InfoPanel::OnNetworkChanged(bool reachable)
{
    if (IsUserPanel || !match || !TimerStarted) {
        return;
    }
    if (!match->isBot) {
        if (!reachable) {
            Pause();
            return;
        }
        // Back online: placed again by the roll's server time, so a time-out can still come.
        penaltyConsumedF = bankAtTurnStart;
        StartTimer();
        return;
    }
    if (!reachable) {
        Pause();
        return;
    }
    // The clock was held when the network went, so the offline time is not yet in its elapsed time
    // and can be added whole. Without a PingChecker it counts as zero.
    const double off = PingChecker::instance ? PingChecker::instance->offlineTimeAmount : 0.0;
    Logger::Log(fmt::format("{} offline: passedSec: {}", Tag(), off));
    if (InPenaltyState && penaltyTimeAnimator) {
        penaltyTimeAnimator->Goto(
            std::min(penaltyTimeAnimator->Elapsed() + off, penaltyTimeAnimator->Duration()));
        penaltyTimeAnimator->Kill();
        StopTimer();
        return;
    }
    if (!actionTimeAnimator) {
        return;
    }
    if (actionTimeAnimator->Elapsed() + off > actionTimeAnimator->Duration()) {
        Logger::Log(fmt::format("{} offline: Left:", Tag()));
        match->rollTimestampOffset += static_cast<float>(off - BOT_OFFLINE_GRACE_SECONDS);
        actionTimeAnimator->Kill();
        StopTimer();
    } else if (off > BOT_CLOCK_SHOWN_SECONDS) {
        // Passes the offline time, less the 5 s grace, on to the match: 20 s offline adds 15 to
        // the offset.
        match->rollTimestampOffset += static_cast<float>(off - BOT_OFFLINE_GRACE_SECONDS);
        StopTimer();
    } else {
        // Moved forward before it runs again, so the clock goes on from where it would have been.
        actionTimeAnimator->Goto(actionTimeAnimator->Elapsed() + off);
        Resume();
    }
}

void InfoPanel::handleEvent(EventSender sender, int eventId, const std::any& data)
{
    if (!subscribed || !IsGameplay()) {
        return;
    }
    switch (eventId) {
    case Events::TURN_CHANGED:
        Logger::Log(fmt::format("{} TurnChanged: myTurn? {}", Tag(), match && match->isMyTurn));
        StartOrStop();
        break;
    case Events::ANIMATION_EVENT: {
        const ::GameController* controller = GameController.Get();
        const ui::Popup* popup = sender.As<ui::Popup>();
        // Other popups raise the same event, so the sender must be one of the two start popups.
        // The first turn's clock begins when that popup hides, not when the turn is decided.
        if (Events::DataOf<Events::ANIMATION_EVENT>(data) == HIDE && controller != nullptr && popup != nullptr
            && (popup == controller->YouStartPopup.Get() || popup == controller->OpponentStartPopup.Get())) {
            StartOrStop();
        }
        break;
    }
    case Events::TURN_DECIDED:
        if (match) {
            // A clock started later measures from this stamp, so the time until the start popup
            // hides counts as part of the turn.
            match->rollTimestamp = TimestampResolver::GetServerCurrentTimestamp();
        }
        break;
    case Events::DONE_CLICKED:
        if (IsUserPanel) {
            StopTimer();
        }
        break;
    case Events::DOUBLE_CLICKED:
    case Events::DOUBLE_OFFER_REDOUBLE_CLICKED:
        Logger::Log(Tag() + " DoubleOrRedouble clicked");
        // Both panels get this call, but only one with a started clock is held.
        Pause();
        break;
    case Events::DOUBLE_OFFER_ACCEPT_CLICKED:
        Resume();
        break;
    case Events::NETWORK_AVAILABILITY_CHANGED:
        OnNetworkChanged(Events::DataOf<Events::NETWORK_AVAILABILITY_CHANGED>(data));
        break;
    case Events::SETTINGS_CHANGED:
        if (!IsUserPanel && Events::DataOf<Events::SETTINGS_CHANGED>(data) == RECEIVE_EMOTICONS_KEY) {
            ShowChatAction();
        }
        break;
    case Events::GAME_RESULT:
    case Events::FORGET_CURRENT_MATCH:
        StopTimer();
        // StopTimer comes first, so the clock is hidden and the bank saved. The flag then turns
        // away any event that still arrives.
        subscribed = false;
        UnsubscribeFromBus();
        break;
    default:
        break;
    }
}

void InfoPanel::handleRemoteEvent(EventSender, int eventId, const std::any& data)
{
    if (!subscribed || !IsGameplay()) {
        return;
    }
    if (eventId == Events::O_DOUBLE_OFFERED) {
        Pause();
    } else if (eventId == Events::O_DOUBLE_OFFER_RESPONSE) {
        const int answer = Events::DataOf<Events::O_DOUBLE_OFFER_RESPONSE>(data);
        Logger::Log(fmt::format("IP: DoubleResponse: {}", answer));
        // Answer 1 lets the clock run on and 2 keeps it held, which changes nothing if it is
        // already paused. Other values leave it as it is.
        if (answer == 1) {
            Resume();
        } else if (answer == 2) {
            Pause();
        }
    }
}
