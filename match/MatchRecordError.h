// A match record that cannot be played: a key the backend always writes is
// missing or malformed. Thrown by the human match's constructor, so that
// match-making fails the start at once with the reason.
#pragma once

#include <stdexcept>
#include <string>

class MatchRecordError : public std::runtime_error {
public:
    MatchRecordError(std::string matchId, const std::string& reason)
        : std::runtime_error("match record " + matchId + ": " + reason)
        , matchId(std::move(matchId))
    {
    }

    const std::string& MatchId() const { return matchId; }

private:
    std::string matchId;
};
