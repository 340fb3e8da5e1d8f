// JSON form of the records' serialisable twins: one object, members named by
// the record keys in declaration order. Reading keeps the twin's default for a
// missing member and rejects a member of the wrong kind as a whole.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "core/DatabaseEntities/TwinField.h"
#include "core/DatabaseEntities/TwinFormatError.h"

namespace DatabaseEntities {

// Converts twins to and from JSON by walking a table of keys and member pointers, so the twin
// types need no conversion code of their own. Write and Read visit each field's variant to learn
// the member's type; on reading, that type selects the ReadMember overload that checks the value.
// A failed check throws before Read returns, so the caller gets no partly filled twin.
class TwinJson {
public:
    template <class Twin, std::size_t N>
    static nlohmann::ordered_json Write(const Twin& twin, const std::array<TwinField<Twin>, N>& fields)
    {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (const auto& field : fields) {
            // ordered_json keeps insertion order, so the table's order decides the order of the
            // keys in the document.
            std::visit([&](auto member) { object[field.key] = twin.*member; }, field.member);
        }
        return object;
    }

    template <class Twin, std::size_t N>
    static Twin Read(const nlohmann::ordered_json& object, std::string_view twinName,
        const std::array<TwinField<Twin>, N>& fields)
    {
        if (!object.is_object()) {
            throw TwinFormatError(std::string(twinName) + " is not an object");
        }
        Twin twin;
        for (const auto& field : fields) {
            const auto found = object.find(field.key);
            // A null is treated like a missing member and leaves the default in place; keys that
            // are not in the table are ignored.
            if (found == object.end() || found->is_null()) {
                continue;
            }
            std::visit(
                [&](auto member) { ReadMember(*found, twin.*member, twinName, field.key); }, field.member);
        }
        return twin;
    }

private:
    template <class Whole>
    static void ReadMember(
        const nlohmann::ordered_json& value, Whole& target, std::string_view twinName, const char* key)
    {
        // A real is refused even when its value is whole: 5.0 fails, 5 passes.
        if (value.is_number_integer()) {
            // Parsed non-negative numbers are held as unsigned, negative ones as signed, so each
            // is compared in its own type. For a 32-bit member 3000000000 exceeds 2147483647 and
            // falls through to the throw; a 64-bit member takes it.
            if (value.is_number_unsigned()) {
                if (value.get<std::uint64_t>()
                    <= static_cast<std::uint64_t>(std::numeric_limits<Whole>::max())) {
                    target = static_cast<Whole>(value.get<std::uint64_t>());
                    return;
                }
            } else {
                const auto whole = value.get<std::int64_t>();
                if (whole >= std::numeric_limits<Whole>::min()
                    && whole <= std::numeric_limits<Whole>::max()) {
                    target = static_cast<Whole>(whole);
                    return;
                }
            }
        }
        throw TwinFormatError(std::string(twinName) + "." + key + " is not a whole number in range");
    }

    static void ReadMember(
        const nlohmann::ordered_json& value, std::string& target, std::string_view twinName, const char* key)
    {
        if (!value.is_string()) {
            throw TwinFormatError(std::string(twinName) + "." + key + " is not a text");
        }
        target = value.get<std::string>();
    }
};

} // namespace DatabaseEntities
