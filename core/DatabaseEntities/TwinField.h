// One member of a record's serialisable twin and the key it is written under.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace DatabaseEntities {

template <class Twin> struct TwinField {
    const char* key;
    std::variant<std::int32_t Twin::*, std::int64_t Twin::*, std::string Twin::*> member;
};

} // namespace DatabaseEntities
