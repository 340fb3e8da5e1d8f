// A call to a hosted service (sign-in, identity) as a routine can wait on it:
// the callback's result is kept here, and WaitFor polls IsCompleted.
//
//     auto call = HostedCall<UserPtr>::Start([&](auto done) { auth.SignInAnonymously(done); });
//     co_await ExtensionMethods::WaitFor(call, 10.0);
//     if (call->Succeeded()) { ... call->Value() ... }
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/HostedServiceError.h"

template <class T> class HostedCall {
public:
    using Done = std::function<void(const backend::HostedResult<T>& result)>;

    // Runs start with the callback that completes the call.
    static std::shared_ptr<HostedCall> Start(const std::function<void(Done done)>& start)
    {
        auto call = std::make_shared<HostedCall>();
        start([call](const backend::HostedResult<T>& result) { call->outcome = result; });
        return call;
    }

    bool IsCompleted() const { return outcome.has_value(); }
    bool IsFaulted() const { return outcome && !outcome->Ok(); }
    bool IsCanceled() const { return false; }
    bool Succeeded() const { return outcome && outcome->Ok(); }
    const T& Value() const { return *outcome->value; }
    // The service's error; none while running or after a success.
    std::optional<backend::HostedServiceError> Error() const
    {
        return outcome ? outcome->error : std::nullopt;
    }
    // The error's text, "timed out" while the call has not ended.
    std::string ErrorText() const
    {
        if (!outcome) {
            return "timed out";
        }
        return outcome->error ? outcome->error->ToString() : std::string();
    }

    std::optional<backend::HostedResult<T>> outcome;
};
