// The board catalogue kept in the local cache and refreshed by version: the
// server lists every board with its version in settings/bup ("b-01:3;b-02:1"),
// and only the boards whose version changed, or that the cache lacks, are read
// again, one at a time. A bad entry is skipped, a board that cannot be read is
// tried again at the next start, and the cached catalogue is never emptied by
// a bad list.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/DataSnapshot.h"
#include "platform/engine/Routine.h"

class UltimateAccountManager;

class BoardCatalogue {
public:
    static constexpr const char* LOCAL_VERSIONS_KEY = "local-boards-versions";
    static constexpr const char* UPDATE_DATE_KEY = "boards-update-date";
    static constexpr const char* VERSION_KEY_SUFFIX = "-v";
    // A board read that has not ended by then counts as failed.
    static constexpr double FETCH_TIMEOUT_SECONDS = 10.0;
    // How often a board read is checked for its end (game time).
    static constexpr double FETCH_POLL_SECONDS = 0.1;

    // Board id and version, in the order of the list.
    using Versions = std::vector<std::pair<std::string, std::string>>;

    // The sync with the list as read; none stands for no answer at all and
    // ends the sync with the error "Board load error".
    static engine::Routine boardsUpdated(
        UltimateAccountManager& account, std::optional<backend::DataSnapshot> snapshot);
    // Removes the removed boards and reads the listed ones; endAction runs at
    // the end with whether every read succeeded.
    static engine::Routine updateAndSaveBoardsWithVersions(UltimateAccountManager& account, Versions toFetch,
        std::vector<std::string> removed, std::function<void(bool allFetched)> endAction);

    // The entries of a list: well-formed ones in order, each id once; the rest are logged and skipped.
    static Versions ParseVersions(const std::string& text);
    // "<boardId>-v".
    static std::string VersionKey(const std::string& boardId);
};
