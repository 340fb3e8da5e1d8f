// The server's live connections, so that stopping it closes every one of them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "server/http/ClosableSession.h"

namespace server {

class SessionRegistry {
public:
    std::uint64_t Add(std::weak_ptr<ClosableSession> session);
    void Remove(std::uint64_t id);
    void CloseAll();
    std::size_t Size() const;

private:
    mutable std::mutex mutex;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::weak_ptr<ClosableSession>> sessions;
};

} // namespace server
