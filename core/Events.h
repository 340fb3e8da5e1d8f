// The process-wide event bus: integer event ids raised with a sender and a data
// object on two channels, the local one (this device) and the remote one (the
// opponent's actions). Also holds the shared routine launcher.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/EventChannel.h"
#include "core/EventSender.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"

// The data type of each id; the specialisations are in core/EventData.h,
// included at the end of this header. Ids without one carry no data.
template <int Id> struct EventData {
    using type = void;
};
template <int Id> using EventDataT = typename EventData<Id>::type;

class Events {
public:
    using EventHandler = ::EventHandler;

    // Event ids. Their values are part of the protocol between components and
    // never change; reserved ids keep their numbers although nothing raises them.
    static constexpr int DICE_ROLL_STARTED = 1;
    static constexpr int DICE_ROLLED = 2;
    static constexpr int NEW_MOVE = 3;
    static constexpr int CHECKER_MOVED = 4;
    static constexpr int MOVE_UNDONE = 5;
    static constexpr int UNDO_CLICKED = 6;
    static constexpr int DONE_CLICKED = 7;
    static constexpr int ROLL_CLICKED = 8;
    static constexpr int DOUBLE_CLICKED = 9;
    static constexpr int GAME_DESTROYED = 10;
    static constexpr int ANIMATE_CHECKER = 11;
    static constexpr int CHECKER_TRANSPORTED = 12;
    static constexpr int OPPONENT_MOVES_BLOCKED = 13;
    static constexpr int CHECKER_OUT = 14;
    static constexpr int CHECKER_IN = 15;
    static constexpr int DRAG_ATTEMPT = 16;
    static constexpr int DRAG_ATTEMPT_RESPONSE = 17;
    static constexpr int CHECKER_DRAG_STARTS = 18;
    static constexpr int DRAG_FINISHED = 19;
    static constexpr int CHECKER_CLICKED = 20;
    static constexpr int TURN_CHANGED = 21;
    static constexpr int APP_RESUMED = 22;
    static constexpr int STORE_DICES_UPDATED = 23;
    static constexpr int RESERVED_24 = 24;
    static constexpr int RESERVED_25 = 25;
    static constexpr int AUTO_DETECT_MOVE_ERROR = 26;
    static constexpr int CHECKER_LONGCLICK_ATTEMPT = 27;
    static constexpr int CHECKER_LONGCLICK_RESPONSE = 28;
    static constexpr int MOVE_BLOCKED = 29;
    static constexpr int CANCEL_FIND_GAME_CLICKED = 30;
    static constexpr int DUEL_REJECTED_BY_FRIEND = 31;
    static constexpr int CHECKER_POSITIONS_CHANGED = 32;
    static constexpr int SHOULD_REROLL = 33;
    static constexpr int BASE_POPUP_ANIMATION_EVENT = 34;
    static constexpr int ANIMATION_EVENT = 35;
    static constexpr int USER_MOVES_DONE = 36;
    static constexpr int LOADING_BOARDS = 37;
    static constexpr int BOARD_LOAD_RESULT = 38;
    static constexpr int BOARD_ACTIVATED = 39;
    static constexpr int CONFIRM_MOVE_RESULT = 40;
    static constexpr int SETTINGS_CHANGED = 41;
    static constexpr int RECEIVE_EMOTICONS_CHANGED = 42;
    static constexpr int EMOJI_CLICKED = 43;
    static constexpr int SHOWING_OUT_BUBBLE = 44;
    static constexpr int DOUBLE_STATE_CHANGED = 45;
    static constexpr int DOUBLE_OFFER_ACCEPT_CLICKED = 46;
    static constexpr int DOUBLE_OFFER_ACCEPTED = 47;
    static constexpr int DOUBLE_OFFER_REJECT_CLICKED = 48;
    static constexpr int DOUBLE_OFFER_REDOUBLE_CLICKED = 49;
    static constexpr int DOUBLE_OFFER_REDOUBLED = 50;
    static constexpr int BACKGAMMOM_ITEM_SELECTED = 51;
    static constexpr int LEVEL_UP = 52;
    static constexpr int GAME_RESULT = 53;
    static constexpr int NETWORK_AVAILABILITY_CHANGED = 54;
    static constexpr int COUNTRY_CODE_UPDATED = 55;
    static constexpr int RESIGN_CLICKED = 56;
    static constexpr int GAME_FOUND = 57;
    static constexpr int GAME_STARTS = 58;
    static constexpr int START_THE_GAME = 59;
    static constexpr int FIND_GAME_ERROR = 60;
    static constexpr int GAME_RESTORED = 61;
    static constexpr int EVENT_TRANSMITTED = 62;
    static constexpr int PENALTY_FINISHED = 63;
    static constexpr int FORGET_CURRENT_MATCH = 64;
    static constexpr int WATCH_AD = 65;
    static constexpr int ACTION_TIME_FINISHED = 66;
    static constexpr int DEFAULT_DICE_CHANGED = 67;
    static constexpr int DICE_CONSUMED = 68;
    static constexpr int O_DEFAULT_DICE_CHANGED = 69;
    static constexpr int CONSUME_TIME_USER_PANEL = 70;
    static constexpr int DICE_PURCHASED = 71;
    static constexpr int LOBBY_READY = 72;
    static constexpr int BACKEND_INITIALIZED = 73;
    static constexpr int BACKEND_AUTH_INITIALIZED = 74;
    static constexpr int USER_AUTHENTICATED = 75;
    static constexpr int BACKEND_DATABASE_INITIALIZED = 76;
    static constexpr int GOOGLE_SIGN_IN_RESULT = 77;
    static constexpr int APPLE_SIGN_IN_RESULT = 78;
    static constexpr int ACCOUNT_LINKED = 79;
    static constexpr int ACCOUNT_UNLINKED = 80;
    static constexpr int ACCOUNT_SWITCHED = 81;
    static constexpr int ACCOUNT_BLOCKED = 82;
    static constexpr int SHOULD_CONFIRM_ACCOUNT_SWITCH = 83;
    static constexpr int APPLE_LOGIN_ERROR = 84;
    static constexpr int PROFILE_UPDATED = 85;
    static constexpr int XP_UPDATED = 86;
    static constexpr int GEMS_GAINED = 87;
    static constexpr int STAT_UPDATED = 88;
    static constexpr int OWNED_DICES_UPDATED = 89;
    static constexpr int TURN_DECIDED = 90;
    static constexpr int REWARD_AD_SKIPPED = 91;
    static constexpr int REWARD_AD_WATCHED = 92;
    static constexpr int COLLECT_AD_REWARD = 93;
    static constexpr int COLLECT_REWARD = 94;
    static constexpr int COLLECT_DOUBLE_XP = 95;
    static constexpr int FREE_COIN_COLLECTED = 96;
    static constexpr int O_DICE_ROLLED = 97;
    static constexpr int O_CHECKER_MOVED = 98;
    static constexpr int O_DOUBLE_OFFER_RESPONSE = 99;
    static constexpr int O_DOUBLE_OFFERED = 100;
    static constexpr int O_EMOJI_RECEIVED = 101;
    static constexpr int O_UNDO = 102;
    static constexpr int O_RESIGNED = 103;
    static constexpr int O_PROFILE_UPDATED = 104;

    static constexpr int FIRST_EVENT_ID = DICE_ROLL_STARTED;
    static constexpr int LAST_EVENT_ID = O_PROFILE_UPDATED;

    static constinit inline EventChannel localEventHandlers;
    static constinit inline EventChannel remoteEventHandlers;

    // Raise on the local channel. Data must be of the id's type (none for ids
    // without data; ids outside the table take anything): a mismatch throws
    // std::invalid_argument before any handler runs.
    static void ariseHandlers(EventSender sender, int eventId, const std::any& data);
    static void ariseHandlers(EventSender sender, int eventId);

    // The same on the remote channel.
    static void ariseRemoteHandlers(EventSender sender, int eventId, const std::any& data);
    static void ariseRemoteHandlers(EventSender sender, int eventId);

    // Typed forms, checked at compile time: ariseHandlers<Events::LEVEL_UP>(this, 2).
    template <int Id> static void ariseHandlers(EventSender sender, EventDataT<Id> data)
    {
        ariseHandlers(sender, Id, std::any(std::move(data)));
    }
    template <int Id> static void ariseRemoteHandlers(EventSender sender, EventDataT<Id> data)
    {
        ariseRemoteHandlers(sender, Id, std::any(std::move(data)));
    }

    template <int Id>
    requires std::is_void_v<EventDataT<Id>>
    static void ariseHandlers(EventSender sender) { ariseHandlers(sender, Id); }
    template <int Id>
    requires std::is_void_v<EventDataT<Id>>
    static void ariseRemoteHandlers(EventSender sender) { ariseRemoteHandlers(sender, Id); }

    // A handler's view of the data of an id it has tested for.
    template <int Id> static const EventDataT<Id>& DataOf(const std::any& data)
    {
        return std::any_cast<const EventDataT<Id>&>(data);
    }

    // Throws std::invalid_argument when data is not of the id's type.
    static void CheckData(int eventId, const std::any& data);

    // The shared routine launcher, published by the persistent object's
    // RoutineStartHandler; unset until that object exists.
    using RoutineLauncher = std::function<engine::RoutineHandle(std::function<engine::Routine()>)>;
    using RoutineCanceller = std::function<void(const engine::RoutineHandle&)>;
    static inline std::shared_ptr<const RoutineLauncher> routineLauncher;
    static inline std::shared_ptr<const RoutineCanceller> routineCancellerV2;

    // Starts a routine through the launcher. Throws std::logic_error when no
    // launcher is set.
    static engine::RoutineHandle LaunchRoutine(std::function<engine::Routine()> routine);
    static engine::RoutineHandle LaunchRoutine(engine::Routine routine);
};

#include "core/EventData.h"
