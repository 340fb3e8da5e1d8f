// The one C++ type each event id carries as its data, so that a handler's cast
// never fails: raising an id with data of another type is refused at the raise.
// Records are shared (handlers may keep them); scene components are plain
// pointers, valid while the raise lasts. Ids not listed carry no data.
//
// Where the sender matters it is raised as exactly this type (read it back
// with EventSender::As): CHECKER_OUT and CHECKER_IN the DropArea; DRAG_ATTEMPT,
// DRAG_FINISHED and CHECKER_CLICKED the DragHandler; BASE_POPUP_ANIMATION_EVENT
// and ANIMATION_EVENT the ui::Popup (data: ui::PopupAction as int, 1 show,
// 2 hide); EMOJI_CLICKED the ChatEmoji.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/RemoteSide.h"

// Types defined by later layers; only their names are needed here.
class MoveRecord;
class DragHandler;
class ChatEmoji;
class DoubleState;
struct MatchResult;
struct TransmittedEvent;
namespace DatabaseEntities {
class Profile;
class Stat;
class OwnedDice;
class Board;
class Dice;
} // namespace DatabaseEntities
namespace render {
class Collider2D;
}
namespace backend {
class AuthUser;
}

// The ids and the void default come from core/Events.h, which includes this header at its end. A
// specialisation has to be seen before its id's type is first used, since it cannot replace a
// default that has already been instantiated.
template <> struct EventData<Events::DICE_ROLL_STARTED> {
    using type = std::array<int, 2>;
};
// The length is part of the array type, so the four values here and the two of DICE_ROLL_STARTED
// are different types, and either id raised with the other's array is refused.
template <> struct EventData<Events::DICE_ROLLED> {
    using type = std::array<int, 4>;
};
// The check compares types, not values: a null shared_ptr of this type passes and reaches the
// handlers.
template <> struct EventData<Events::CHECKER_MOVED> {
    using type = std::shared_ptr<MoveRecord>;
};
template <> struct EventData<Events::MOVE_UNDONE> {
    using type = std::shared_ptr<MoveRecord>;
};
// An empty vector is valid data, but raising the id with no data at all throws. DataOf gives a
// reference into the raised std::any, so a handler that keeps the list copies it.
template <> struct EventData<Events::DONE_CLICKED> {
    using type = std::vector<std::shared_ptr<MoveRecord>>;
};
// The pointer type must match exactly. A pointer to a class derived from Collider2D, wrapped in a
// std::any by the caller, is refused; the typed ariseHandlers form converts it first.
template <> struct EventData<Events::CHECKER_OUT> {
    using type = render::Collider2D*;
};
template <> struct EventData<Events::CHECKER_IN> {
    using type = render::Collider2D*;
};
template <> struct EventData<Events::DRAG_ATTEMPT_RESPONSE> {
    using type = bool;
};
template <> struct EventData<Events::CHECKER_DRAG_STARTS> {
    using type = DragHandler*;
};
// std::any(1.5) holds a double and is refused; std::any(1.5F) passes. The typed form converts its
// argument to float before wrapping it.
template <> struct EventData<Events::APP_RESUMED> {
    using type = float;
};
template <> struct EventData<Events::STORE_DICES_UPDATED> {
    using type = std::vector<std::shared_ptr<DatabaseEntities::Dice>>;
};
// An exception_ptr keeps its exception alive, so a handler may store it beyond the raise or hand
// it to ExtensionMethods::LogAll, which ignores an empty one.
template <> struct EventData<Events::AUTO_DETECT_MOVE_ERROR> {
    using type = std::exception_ptr;
};
// The action has to be cast to int before it is wrapped; a std::any holding the PopupAction itself
// has another type and is refused.
template <> struct EventData<Events::BASE_POPUP_ANIMATION_EVENT> {
    using type = int;
};
template <> struct EventData<Events::ANIMATION_EVENT> {
    using type = int;
};
template <> struct EventData<Events::BOARD_LOAD_RESULT> {
    using type = std::vector<std::shared_ptr<DatabaseEntities::Board>>;
};
template <> struct EventData<Events::BOARD_ACTIVATED> {
    using type = std::shared_ptr<DatabaseEntities::Board>;
};
template <> struct EventData<Events::CONFIRM_MOVE_RESULT> {
    using type = bool;
};
// A string literal wrapped directly in a std::any is stored as const char* and refused, so build a
// std::string first or use the typed form.
template <> struct EventData<Events::SETTINGS_CHANGED> {
    using type = std::string;
};
template <> struct EventData<Events::EMOJI_CLICKED> {
    using type = ChatEmoji*;
};
template <> struct EventData<Events::DOUBLE_STATE_CHANGED> {
    using type = std::shared_ptr<DoubleState>;
};
template <> struct EventData<Events::DOUBLE_OFFER_ACCEPTED> {
    using type = int;
};
template <> struct EventData<Events::DOUBLE_OFFER_REDOUBLED> {
    using type = int;
};
template <> struct EventData<Events::BACKGAMMOM_ITEM_SELECTED> {
    using type = std::shared_ptr<DatabaseEntities::Board>;
};
template <> struct EventData<Events::LEVEL_UP> {
    using type = int;
};
template <> struct EventData<Events::GAME_RESULT> {
    using type = std::shared_ptr<MatchResult>;
};
template <> struct EventData<Events::NETWORK_AVAILABILITY_CHANGED> {
    using type = bool;
};
template <> struct EventData<Events::COUNTRY_CODE_UPDATED> {
    using type = std::string;
};
template <> struct EventData<Events::RESIGN_CLICKED> {
    using type = bool;
};
template <> struct EventData<Events::EVENT_TRANSMITTED> {
    using type = std::shared_ptr<TransmittedEvent>;
};
template <> struct EventData<Events::DEFAULT_DICE_CHANGED> {
    using type = std::string;
};
// OwnedDice here, but Dice for DICE_PURCHASED: the two shared pointers are unrelated types, so a
// handler of both ids must choose the cast by id.
template <> struct EventData<Events::DICE_CONSUMED> {
    using type = std::shared_ptr<DatabaseEntities::OwnedDice>;
};
template <> struct EventData<Events::O_DEFAULT_DICE_CHANGED> {
    using type = std::string;
};
template <> struct EventData<Events::DICE_PURCHASED> {
    using type = std::shared_ptr<DatabaseEntities::Dice>;
};
template <> struct EventData<Events::USER_AUTHENTICATED> {
    using type = std::shared_ptr<backend::AuthUser>;
};
template <> struct EventData<Events::ACCOUNT_UNLINKED> {
    using type = std::shared_ptr<backend::AuthUser>;
};
// Constness counts too: a shared_ptr to const Profile is another type and is refused.
template <> struct EventData<Events::PROFILE_UPDATED> {
    using type = std::shared_ptr<DatabaseEntities::Profile>;
};
template <> struct EventData<Events::XP_UPDATED> {
    using type = std::shared_ptr<DatabaseEntities::Profile>;
};
template <> struct EventData<Events::GEMS_GAINED> {
    using type = int;
};
template <> struct EventData<Events::STAT_UPDATED> {
    using type = std::shared_ptr<DatabaseEntities::Stat>;
};
template <> struct EventData<Events::OWNED_DICES_UPDATED> {
    using type = std::vector<std::shared_ptr<DatabaseEntities::OwnedDice>>;
};
template <> struct EventData<Events::TURN_DECIDED> {
    using type = bool;
};
template <> struct EventData<Events::COLLECT_AD_REWARD> {
    using type = int;
};
template <> struct EventData<Events::COLLECT_REWARD> {
    using type = int;
};
template <> struct EventData<Events::COLLECT_DOUBLE_XP> {
    using type = int;
};
template <> struct EventData<Events::FREE_COIN_COLLECTED> {
    using type = int;
};
// Carried by value, so the std::any and the typeid behind the check need the complete type. That
// is why core/RemoteSide.h is included while the other records are only declared.
template <> struct EventData<Events::O_CHECKER_MOVED> {
    using type = RemoteSide::RemoteMove;
};
template <> struct EventData<Events::O_DOUBLE_OFFER_RESPONSE> {
    using type = int;
};
// Exactly 64 bits wide: std::any(5) holds an int and is refused, unlike for
// O_DOUBLE_OFFER_RESPONSE, which takes int.
template <> struct EventData<Events::O_DOUBLE_OFFERED> {
    using type = std::int64_t;
};
template <> struct EventData<Events::O_EMOJI_RECEIVED> {
    using type = std::string;
};
template <> struct EventData<Events::O_PROFILE_UPDATED> {
    using type = std::shared_ptr<DatabaseEntities::Profile>;
};
