// A database message that several sessions receive alike (one write fanned out
// to many listeners): its JSON text is made once, by whichever sender needs it first.
#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace realtime {

class SharedMessage {
public:
    explicit SharedMessage(nlohmann::json message);

    const nlohmann::json& Json() const { return message; }
    // Thread-safe.
    const std::string& Text() const;

private:
    nlohmann::json message;
    mutable std::once_flag dumped;
    mutable std::string text;
};

} // namespace realtime
