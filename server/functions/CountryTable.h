// Maps a caller's IPv4 address to a two-letter country code through a table of
// address prefixes from the settings; unknown addresses get the default code.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace server {

class CountryTable {
public:
    // Entries "a.b.c.d/len" or "a.b.c.d"; bad entries are skipped with a logged warning.
    CountryTable(const std::vector<std::pair<std::string, std::string>>& entries, std::string defaultCode);

    // The longest matching prefix wins.
    std::string Lookup(const std::string& address) const;

private:
    struct Entry {
        std::uint32_t network;
        std::uint32_t mask;
        int length;
        std::string code;
    };
    std::vector<Entry> entries;
    std::string defaultCode;
};

} // namespace server
