// Local cache of the user's records and its stored document.
#include "core/CachedData.h"

#include "core/AppPreferences.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"

using DatabaseEntities::Board;
using DatabaseEntities::OwnedDice;
using DatabaseEntities::Profile;
using DatabaseEntities::Stat;
using DatabaseEntities::TwinFormatError;

namespace {

// Keeps the in-memory records and one JSON text in the preferences in step, with plain twin
// structs as the form in between. Saving turns records into twins, twins into JSON and the JSON
// into a stored string; restoring walks the same path backwards. Parsing ends before Apply touches
// a field, so a format error on the way leaves the records as they were. Save only puts Write off,
// while Reset clears the memory and the stored key together.
template <class Twin> nlohmann::ordered_json ListToJson(const std::vector<Twin>& twins)
{
    auto list = nlohmann::ordered_json::array();
    for (const auto& twin : twins) {
        list.push_back(twin.ToJson());
    }
    return list;
}

// One bad item throws out of the loop, so the list is taken whole or not at all. An empty array is
// valid and gives an empty list, which is not the same as an absent member: Apply then empties the
// field instead of leaving it.
template <class Twin> std::vector<Twin> ListFromJson(const nlohmann::ordered_json& list, const char* name)
{
    if (!list.is_array()) {
        throw TwinFormatError(std::string("cached ") + name + " is not a list");
    }
    std::vector<Twin> twins;
    for (const auto& item : list) {
        twins.push_back(Twin::FromJson(item));
    }
    return twins;
}

// The member under key, or null when it is absent or null.
const nlohmann::ordered_json* Member(const nlohmann::ordered_json& document, const char* key)
{
    const auto found = document.find(key);
    // The pointer refers into document and is valid only while that document lives and stays
    // unchanged. A null member counts as absent, so the matching optional stays without value.
    return found == document.end() || found->is_null() ? nullptr : &*found;
}

template <class Record> auto TwinsOf(const std::vector<std::shared_ptr<Record>>& records)
{
    // The element type is whatever ToSerializable returns. decltype does not evaluate its operand,
    // so front() is not called here and an empty records list is fine.
    std::vector<decltype(records.front()->ToSerializable())> twins;
    for (const auto& record : records) {
        twins.push_back(record->ToSerializable());
    }
    return twins;
}

template <class Record, class Twin>
std::vector<std::shared_ptr<Record>> RecordsOf(const std::vector<Twin>& twins)
{
    std::vector<std::shared_ptr<Record>> records;
    for (const auto& twin : twins) {
        records.push_back(std::make_shared<Record>(twin));
    }
    return records;
}

} // namespace

nlohmann::ordered_json CachedData::SerializableCachedData::ToJson() const
{
    // Starting from an object matters when no member has a value: the text is then {} and not
    // null, which FromText would refuse as not an object.
    auto document = nlohmann::ordered_json::object();
    if (profile) {
        document["profile"] = profile->ToJson();
    }
    if (stat) {
        document["stat"] = stat->ToJson();
    }
    if (ownedDices) {
        document["ownedDices"] = ListToJson(*ownedDices);
    }
    if (boards) {
        document["boards"] = ListToJson(*boards);
    }
    return document;
}

CachedData::SerializableCachedData CachedData::SerializableCachedData::FromText(std::string_view text)
{
    // The false switches the parser's own exceptions off. Bad text, the empty one included, comes
    // back as a discarded value and is raised as TwinFormatError, the one type Restore catches and
    // logs.
    const auto document = nlohmann::ordered_json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        throw TwinFormatError("cached data is not JSON");
    }
    if (!document.is_object()) {
        throw TwinFormatError("cached data is not an object");
    }
    SerializableCachedData stored;
    if (const auto* member = Member(document, "profile")) {
        stored.profile = Profile::SerializableProfile::FromJson(*member);
    }
    if (const auto* member = Member(document, "stat")) {
        stored.stat = Stat::SerializableStat::FromJson(*member);
    }
    if (const auto* member = Member(document, "ownedDices")) {
        stored.ownedDices = ListFromJson<OwnedDice::SerializableOwnedDice>(*member, "ownedDices");
    }
    if (const auto* member = Member(document, "boards")) {
        stored.boards = ListFromJson<Board::SerializableBoard>(*member, "boards");
    }
    return stored;
}

CachedData::SerializableCachedData CachedData::ToSerializable() const
{
    SerializableCachedData stored;
    if (profile) {
        stored.profile = profile->ToSerializable();
    }
    if (stat) {
        stored.stat = stat->ToSerializable();
    }
    // Unlike profile and stat, both lists get a value even when empty. They are written as [] and
    // clear the matching field when restored.
    stored.ownedDices = TwinsOf(ownedDices);
    stored.boards = TwinsOf(boards);
    return stored;
}

void CachedData::Apply(const SerializableCachedData& stored)
{
    if (stored.profile) {
        profile = std::make_shared<Profile>(*stored.profile);
    }
    if (stored.stat) {
        stat = std::make_shared<Stat>(*stored.stat);
    }
    // A present list replaces the field and is not merged: with three dice in memory and one in
    // stored, one remains.
    if (stored.ownedDices) {
        ownedDices = RecordsOf<OwnedDice>(*stored.ownedDices);
    }
    if (stored.boards) {
        boards = RecordsOf<Board>(*stored.boards);
    }
}

void CachedData::Restore()
{
    if (!AppPreferences::HasKey(CACHED_DATA_KEY)) {
        return;
    }
    // An entry that does not decrypt reads as the empty text, which is no document.
    const std::string text = AppPreferences::GetString(CACHED_DATA_KEY);
    // Declared outside the try so that Apply runs after it, on a fully read document only. The
    // handler logs and rethrows, so the caller still has to deal with an unreadable entry.
    SerializableCachedData stored;
    try {
        stored = SerializableCachedData::FromText(text);
    } catch (const TwinFormatError& error) {
        Logger::LogInconsistency(std::string("CD: Stored cached data unreadable: ") + error.what());
        throw;
    }
    Apply(stored);
}

engine::RoutineHandle CachedData::Save()
{
    // The weak pointer does not keep the cache alive. It has to be tested before Write, because
    // the captured this dangles once the cache is destroyed.
    return ExtensionMethods::DoAfter(0, [this, alive = std::weak_ptr<const char>(lifeToken)] {
        if (!alive.expired()) {
            Write();
        }
    });
}

void CachedData::Write() const
{
    // A text that is not valid UTF-8 is stored with replacement characters rather
    // than losing the whole save.
    AppPreferences::SetString(CACHED_DATA_KEY,
        ToSerializable().ToJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    // SetString changes the preference store; this call is what brings it to storage.
    AppPreferences::Save();
}

// The key goes as a whole even when the boards are kept in memory, so the kept boards are missing
// from the store until the next Write.
void CachedData::Reset(bool includingBoards)
{
    profile.reset();
    stat.reset();
    ownedDices.clear();
    if (includingBoards) {
        boards.clear();
    }
    AppPreferences::DeleteKey(CACHED_DATA_KEY);
    AppPreferences::Save();
}
