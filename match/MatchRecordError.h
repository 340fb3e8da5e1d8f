// A match record that cannot be played: the match id is not two user ids, or a
// key the backend always writes is missing or malformed. Thrown by the human
// match's constructor, so that match-making fails the start at once with the
// reason; it is a record format error like those of the other records.
#pragma once

#include <string>
#include <vector>

#include "core/DatabaseEntities/RecordFormatError.h"

class MatchRecordError : public DatabaseEntities::RecordFormatError {
public:
    // keys: the bad keys of the roll, when the roll is what failed.
    MatchRecordError(std::string matchId, std::vector<std::string> keys, const std::string& reason)
        : RecordFormatError("match record " + matchId, std::move(keys), reason)
        , matchId(std::move(matchId))
    {
    }

    const std::string& MatchId() const { return matchId; }

private:
    std::string matchId;
};
