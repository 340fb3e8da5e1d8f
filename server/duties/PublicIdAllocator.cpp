// The ids in use come from public/* and users/*/profile/uid, so that ids given
// before a restart stay taken.
#include "server/duties/PublicIdAllocator.h"

#include <stdexcept>

#include "server/SecureRandom.h"
#include "server/database/DatabaseService.h"
#include "server/duties/GameKeys.h"

namespace server {

// Makes ids from a random part and the current second and keeps every known id in a set. The set
// is filled from the database by the first Allocate or Take and lives in memory from then on.
// Nothing is removed from it, so an id stays taken even if the caller never stores it.
PublicIdAllocator::PublicIdAllocator(DatabaseService& database, Draw drawIn)
    : database(database)
    , draw(drawIn ? std::move(drawIn) : Draw([](std::uint32_t bound) { return SecureRandom::Below(bound); }))
{
}

void PublicIdAllocator::LoadTaken()
{
    const auto collect = [this](const std::string& path, const std::string& idPath) {
        const auto node = database.Read(GameKeys::DEFAULT, path);
        if (!node || !node->IsMap()) {
            return;
        }
        for (const auto& [key, child] : node->Children()) {
            // The id lies directly in a public record but one level deeper in a user record, hence
            // a path instead of a key.
            const auto id = realtime::Tree::GetIn(child, realtime::Path::Parse(idPath));
            if (id && id->Kind() == realtime::NodeKind::Text) {
                taken.insert(id->AsText());
            }
        }
    };
    collect(GameKeys::PUBLIC, GameKeys::PUBLIC_ID);
    collect(GameKeys::USERS, GameKeys::Join(GameKeys::PROFILE, GameKeys::PUBLIC_ID));
    // Set last, so if a read throws, the next call loads again instead of working with a partial
    // set.
    loaded = true;
}

void PublicIdAllocator::Take(const std::string& id)
{
    if (!loaded) {
        LoadTaken();
    }
    taken.insert(id);
}

std::string PublicIdAllocator::Allocate(std::int64_t nowMs)
{
    if (!loaded) {
        LoadTaken();
    }
    const std::string seconds = std::to_string(nowMs / 1000);
    // Nearly every draw is free; a run this long means the second is used up.
    constexpr int ATTEMPTS = 100000;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        // The draw lies in 0 to 89998, so the sum runs from 10000 to 99998 and has five digits
        // without padding.
        const std::uint32_t random = RANDOM_MIN + draw(RANDOM_END - RANDOM_MIN);
        std::string id = std::to_string(random) + seconds;
        // The insertion both tests and reserves the id; when it is already held, another number is
        // drawn.
        if (taken.insert(id).second) {
            return id;
        }
    }
    throw std::runtime_error("no free public id in this second");
}

} // namespace server
