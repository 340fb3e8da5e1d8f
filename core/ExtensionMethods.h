// Free utility operations every subsystem uses: invariant number conversion of
// database values, coin and size formats, timestamps, deferred calls, waits on
// database tasks, version parsing, exception logging, and the move wire format
// that carries one checker move to the other device.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/RemoteSide.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/Wait.h"

namespace engine {
class SceneObject;
}
namespace backend {
struct HostedServiceError;
}
namespace realtime {
struct DatabaseError;
}
namespace ui {
class Label;
class Popup;
class Tween;
} // namespace ui

class ExtensionMethods {
public:
    // The digits a version number is read from.
    static constexpr std::string_view validChars = "0123456789";

    // Conversions of a value as read from the database (null, bool, number or
    // text), with "." as the decimal point whatever the device's language. Null
    // gives 0, true 1; reals round to the nearest integer, halves to even. Text
    // that is not a number throws std::invalid_argument; a value outside the
    // target's range throws std::out_of_range.
    static std::int32_t ToInteger(const nlohmann::json& value);
    static std::int64_t ToLong(const nlohmann::json& value);
    static float ToFloat(const nlohmann::json& value);

    // 1.5K, 1.23M, 1.5B: thresholds above 999, 999,999 and 999,999,999 (either
    // sign), at most 1, 2 and 3 decimals, rounded half away from zero.
    static std::string ToKMB(std::int64_t amount);
    // "," between thousands: 1234567 gives 1,234,567.
    static std::string ToReadableFormat(std::int64_t amount);
    // MB up to GB, TB, PB and EB (no kilobytes), with decimalCount decimals.
    static std::string ToBytesReadable(std::int64_t bytes, int decimalCount);
    static std::string Repeat(std::string_view text, int times);

    // A version text as a float: the first non-digit becomes the separator,
    // a second separator is dropped (3.9.1 gives 3.91); text that still does not
    // parse gives its leading digits (3.9b gives 3). Throws std::invalid_argument
    // when there are none.
    static float ParseVersion(std::string_view version);

    // Whole seconds since 1970-01-01 of the time point's own clock reading (a
    // local time is taken as it reads, with no time-zone conversion), truncated
    // toward zero.
    template <class Clock, class Duration>
    static std::int64_t ToTimestampSeconds(std::chrono::time_point<Clock, Duration> dateTime)
    {
        return std::chrono::duration_cast<std::chrono::seconds>(dateTime.time_since_epoch()).count();
    }
    // Milliseconds since 1970-01-01 likewise, rounded to the nearest, halves to even.
    template <class Clock, class Duration>
    static std::int64_t ToTimestampMilliseconds(std::chrono::time_point<Clock, Duration> dateTime)
    {
        return std::chrono::round<std::chrono::milliseconds>(dateTime.time_since_epoch()).count();
    }

    // Deferred and conditional calls, run on the shared routine launcher so that
    // they survive scene loads. DoAfter waits that many seconds of real time (0:
    // the next frame); DoWhen checks the predicate once per frame from the next
    // frame on and calls the action in the first frame it holds. A missing
    // action does nothing when its time comes.
    static engine::RoutineHandle DoAfter(double seconds, std::function<void()> action);
    static engine::RoutineHandle DoWhen(std::function<bool()> predicate, std::function<void()> action);
    static engine::Routine InternalDoAfter(double seconds, std::function<void()> action);
    static engine::Routine WaitTillThenInvoke(std::function<bool()> predicate, std::function<void()> action);

    // Runs the routine; when it throws, hands the exception to errorHandler (or
    // logs it when there is none) instead of letting it end the caller.
    static engine::Routine RunThrowingRoutine(
        engine::Routine routine, std::function<void(const std::exception_ptr&)> errorHandler);

    // Waits, as a routine to be awaited, until the task has completed, faulted
    // or been cancelled, or until `timeout` seconds (0 or less: no limit) have
    // passed on the monotonic clock, polling every 0.05 s. It never cancels the
    // task: a timed-out task keeps running and the caller simply does not read
    // it. `disposeOnTimeOut` changes nothing. The task is any type (or pointer to
    // one) with IsCompleted(), IsFaulted() and IsCanceled() or IsCancelled().
    template <class Task>
    static engine::Routine WaitFor(Task t, double timeout, bool disposeOnTimeOut = false)
    {
        (void)disposeOnTimeOut;
        const std::int64_t endTime = MonotonicMilliseconds() + std::llround(timeout * 1000.0);
        while (!HasEnded(t)) {
            if (timeout > 0 && endTime < MonotonicMilliseconds()) {
                co_return;
            }
            co_await engine::WaitRealSeconds(WAIT_FOR_POLL_SECONDS);
        }
    }

    // Completed, and neither faulted nor cancelled.
    template <class Task> static bool IsSuccess(const Task& task)
    {
        const auto& target = Deref(task);
        return target.IsCompleted() && !target.IsFaulted() && !Cancelled(target);
    }

    static constexpr double WAIT_FOR_POLL_SECONDS = 0.05;

    // Logs the exception, its innermost nested exception and its direct nested
    // one through Logger.LogException (a single nested one once: outer, then
    // inner); nothing for none. A HostedServiceFailure or DatabaseFailure then
    // adds the error line of its service's error, as below.
    static void LogAll(const std::exception_ptr& exception);
    // A failed database task's error: one error line with its code and message.
    static void LogAll(const realtime::DatabaseError& error);
    // A hosted service's generic error: one error line with its numeric code and message.
    static void LogAll(const backend::HostedServiceError& error);

    // Destroys every child of the node (they go at the end of the frame) and
    // returns the node.
    static engine::SceneObject& RemoveAllChildren(engine::SceneObject& node);

    // The popup exists, its object is active in the hierarchy, and it is
    // visible, showing or hiding.
    static bool IsOnShow(const engine::Handle<ui::Popup>& popup);
    // DoWhen the popup is gone or hidden.
    static engine::RoutineHandle DoAfterHide(engine::Handle<ui::Popup> popup, std::function<void()> action);

    // Counts from `from` to `to` over `duration` seconds (after `delay` when
    // positive) on every label: each first shows the plain text of `from`, then
    // formatter(value) at each step (the plain text without a formatter).
    // Labels that are gone are skipped. Needs the UI system.
    static std::shared_ptr<ui::Tween> AnimateNumber(std::vector<engine::Handle<ui::Label>> labels, int from,
        int to, double duration, double delay, std::function<std::string(int)> formatter = {});

    template <class T> static std::vector<T> Clone(const std::vector<T>& list) { return list; }

    // One end of a move on the writer's board.
    struct MoveEnd {
        enum class Kind { Point, Bar, Tray };
        Kind kind = Kind::Point;
        int homeNumber = 0; // 1 to 24 for a point
    };
    // The two ends of a move, as the move wire format carries it.
    struct WireMove {
        MoveEnd source;
        MoveEnd dest;
    };

    // Adds "1" (source: "d" for the bar, else "h#" and the point) and "2" (dest:
    // "e" when borne off, else "h#" and the point) to the match event's map.
    // Throws std::invalid_argument when the map already holds them or a point
    // lies outside 1 to 24.
    static void WriteTo(const WireMove& record, nlohmann::json& data);

    // Reads such a map, keeping the writer's numbers. Throws std::invalid_argument
    // for a malformed map: not a map, a key missing, or a point that is not a
    // number from 1 to 24. A value of any other form leaves that end at 0.
    static RemoteSide::RemoteMove DeserializeMoveRecord(const nlohmann::json& data);

    // Text parsing with the invariant rules above (surrounding white space and a
    // sign allowed); none when the text is not such a number.
    static std::optional<std::int64_t> ParseInvariantLong(std::string_view text);
    static std::optional<double> ParseInvariantDouble(std::string_view text);

private:
    static std::int64_t MonotonicMilliseconds();

    template <class Task> static const auto& Deref(const Task& task)
    {
        if constexpr (requires { task->IsCompleted(); }) {
            return *task;
        } else {
            return task;
        }
    }
    template <class Task> static bool Cancelled(const Task& task)
    {
        if constexpr (requires { task.IsCanceled(); }) {
            return task.IsCanceled();
        } else {
            return task.IsCancelled();
        }
    }
    template <class Task> static bool HasEnded(const Task& task)
    {
        const auto& target = Deref(task);
        return target.IsCompleted() || target.IsFaulted() || Cancelled(target);
    }
};
