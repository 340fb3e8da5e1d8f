// Public player ids: five random digits followed by the server time in whole
// seconds, as the client makes them, but never one another player already has.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

namespace server {

class DatabaseService;

class PublicIdAllocator {
public:
    static constexpr std::uint32_t RANDOM_MIN = 10000;
    static constexpr std::uint32_t RANDOM_END = 99999; // excluded
    static constexpr std::size_t RANDOM_DIGITS = 5;

    // Draws a whole number in [0, bound).
    using Draw = std::function<std::uint32_t(std::uint32_t bound)>;

    // The ids in use are read from the database on first use; draw defaults to
    // the cryptographic source.
    explicit PublicIdAllocator(DatabaseService& database, Draw draw = {});

    // A new id, unused so far, taken at once.
    std::string Allocate(std::int64_t nowMs);
    // Marks an id as in use.
    void Take(const std::string& id);

private:
    void LoadTaken();

    DatabaseService& database;
    Draw draw;
    bool loaded = false;
    std::unordered_set<std::string> taken;
};

} // namespace server
