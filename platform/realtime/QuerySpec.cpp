// Query ordering, bounds, limits and their protocol form.
#include "platform/realtime/QuerySpec.h"

#include <algorithm>

#include "platform/realtime/InvalidInput.h"
#include "platform/realtime/NodeJson.h"
#include "platform/realtime/Tree.h"

namespace realtime {
namespace {

// Orders a node's children, cuts them to a range and a count, and converts such a query to and
// from JSON. Rank puts values of different kinds into one order, CompareValues refines it within a
// kind, and CompareToBound applies that order, or the key order, to the start and end tests.
// Select filters by the bounds, then sorts, then applies the limit, and Window packs its rows into
// a map. FromJson is where a malformed query is refused; Id is the text of ToJson.
int Rank(const NodePtr& node)
{
    if (!node) {
        return 0;
    }
    switch (node->Kind()) {
    case NodeKind::Bool:
        // False and true get ranks of their own, so CompareValues needs no case for booleans.
        return node->AsBool() ? 2 : 1;
    // Integers and reals share a rank, so 2 and 2.5 are ordered by amount and not by kind.
    case NodeKind::Integer:
    case NodeKind::Real:
        return 3;
    case NodeKind::Text:
        return 4;
    case NodeKind::Map:
        return 5;
    }
    return 0;
}

template <class T> int Sign(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

nlohmann::json BoundToJson(const QueryBound& bound)
{
    // A null bound value is written as an explicit null, because BoundFromJson insists that the
    // member is there.
    nlohmann::json json{ { "value", NodeJson::ToJson(bound.value) } };
    if (bound.key) {
        json["key"] = *bound.key;
    }
    return json;
}

std::optional<QueryBound> BoundFromJson(const nlohmann::json& spec, const char* name)
{
    const auto it = spec.find(name);
    if (it == spec.end()) {
        return std::nullopt;
    }
    if (!it->is_object() || !it->contains("value")) {
        throw InvalidInput(std::string("query bound ") + name + " needs a value");
    }
    QueryBound bound;
    const auto& value = (*it)["value"];
    // Maps compare equal to one another, so a map could not mark a place among them.
    if (value.is_object() || value.is_array()) {
        throw InvalidInput(std::string("query bound ") + name + " must be a plain value");
    }
    // A JSON null gives a bound whose value is null, which ranks before all other values. That
    // differs from a missing bound, which limits nothing.
    bound.value = NodeJson::FromJson(value);
    if (it->contains("key")) {
        if (!(*it)["key"].is_string()) {
            throw InvalidInput(std::string("query bound ") + name + " key must be a text");
        }
        bound.key = (*it)["key"].get<std::string>();
    }
    return bound;
}

std::optional<std::size_t> LimitFromJson(const nlohmann::json& spec, const char* name)
{
    const auto it = spec.find(name);
    if (it == spec.end()) {
        return std::nullopt;
    }
    // A float such as 2.0 is refused. Reading as signed also catches unsigned numbers beyond the
    // signed range, which turn negative here.
    if (!it->is_number_integer() || it->get<std::int64_t>() <= 0) {
        throw InvalidInput(std::string(name) + " must be a positive integer");
    }
    return it->get<std::size_t>();
}

// The text a key-order bound compares keys with (a number bound reads as its digits).
std::string BoundKeyText(const QueryBound& bound)
{
    if (!bound.value) {
        return "";
    }
    if (bound.value->Kind() == NodeKind::Text) {
        return bound.value->AsText();
    }
    if (bound.value->Kind() == NodeKind::Integer) {
        return std::to_string(bound.value->AsInteger());
    }
    // Reals and booleans end here and compare as their JSON text, such as 2.5 or true.
    return NodeJson::ToText(bound.value);
}

} // namespace

bool QuerySpec::IsFiltered() const
{
    return startAt || endAt || limitToFirst || limitToLast;
}

nlohmann::json QuerySpec::ToJson() const
{
    nlohmann::json json = nlohmann::json::object();
    switch (orderBy) {
    case OrderBy::Key:
        json["orderBy"] = "key";
        break;
    case OrderBy::Value:
        json["orderBy"] = "value";
        break;
    case OrderBy::Child:
        json["orderBy"] = "child";
        // Written for child order alone, so a path left in child does not change the Id of a key
        // or value query.
        json["child"] = child.ToString();
        break;
    }
    if (startAt) {
        json["startAt"] = BoundToJson(*startAt);
    }
    if (endAt) {
        json["endAt"] = BoundToJson(*endAt);
    }
    if (limitToFirst) {
        json["limitToFirst"] = *limitToFirst;
    }
    if (limitToLast) {
        json["limitToLast"] = *limitToLast;
    }
    return json;
}

QuerySpec QuerySpec::FromJson(const nlohmann::json& json)
{
    if (!json.is_object()) {
        throw InvalidInput("query must be an object");
    }
    QuerySpec spec;
    if (json.contains("orderBy")) {
        const auto& order = json["orderBy"];
        // An orderBy that is not a string equals none of the names and ends as unknown, without a
        // type error. When the member is missing, the default key order stays.
        if (order == "key") {
            spec.orderBy = OrderBy::Key;
        } else if (order == "value") {
            spec.orderBy = OrderBy::Value;
        } else if (order == "child") {
            spec.orderBy = OrderBy::Child;
            if (!json.contains("child") || !json["child"].is_string()) {
                throw InvalidInput("orderBy child needs a child path");
            }
            spec.child = Path::Parse(json["child"].get<std::string>());
            // With the root as path the sort value would be the child itself, which is what value
            // order gives.
            if (spec.child.IsRoot()) {
                throw InvalidInput("orderBy child needs a child path");
            }
        } else {
            throw InvalidInput("unknown orderBy");
        }
    }
    spec.startAt = BoundFromJson(json, "startAt");
    spec.endAt = BoundFromJson(json, "endAt");
    if (json.contains("equalTo")) {
        if (spec.startAt || spec.endAt) {
            throw InvalidInput("equalTo cannot be combined with startAt or endAt");
        }
        // Becomes a range with the same inclusive bound at both ends: equalTo 5 keeps sort values
        // from 5 to 5. Its Id is thus the same as that of the matching startAt and endAt pair.
        spec.startAt = BoundFromJson(json, "equalTo");
        spec.endAt = spec.startAt;
    }
    spec.limitToFirst = LimitFromJson(json, "limitToFirst");
    spec.limitToLast = LimitFromJson(json, "limitToLast");
    if (spec.limitToFirst && spec.limitToLast) {
        throw InvalidInput("limitToFirst and limitToLast cannot be combined");
    }
    return spec;
}

std::string QuerySpec::Id() const
{
    // nlohmann objects keep their members sorted by name, so the text does not depend on the order
    // in which ToJson adds them.
    return ToJson().dump();
}

int QuerySpec::CompareValues(const NodePtr& a, const NodePtr& b)
{
    const int ra = Rank(a);
    const int rb = Rank(b);
    if (ra != rb) {
        return Sign(ra, rb);
    }
    if (ra == 3) {
        // Two integers are compared exactly. As doubles, 9007199254740992 and 9007199254740993
        // would come out equal.
        if (a->Kind() == NodeKind::Integer && b->Kind() == NodeKind::Integer) {
            return Sign(a->AsInteger(), b->AsInteger());
        }
        return Sign(a->AsNumber(), b->AsNumber());
    }
    if (ra == 4) {
        return Sign(a->AsText(), b->AsText());
    }
    // What remains is two absent values, two equal booleans or two maps. These tie, and Compare
    // settles the tie by key.
    return 0;
}

NodePtr QuerySpec::SortValue(std::string_view key, const NodePtr& child) const
{
    switch (orderBy) {
    case OrderBy::Key:
        return Node::Text(std::string(key));
    case OrderBy::Value:
        return child;
    case OrderBy::Child:
        // The parameter hides the member of the same name, hence this->. A child with nothing at
        // that path gives null and so sorts first.
        return Tree::GetIn(child, this->child);
    }
    return nullptr;
}

int QuerySpec::Compare(std::string_view ka, const NodePtr& a, std::string_view kb, const NodePtr& b) const
{
    // Key order goes straight to KeyOrder, since comparing keys as text sort values would use
    // plain string order.
    if (orderBy != OrderBy::Key) {
        const int c = CompareValues(SortValue(ka, a), SortValue(kb, b));
        if (c != 0) {
            return c;
        }
    }
    return KeyOrder::Compare(ka, kb);
}

int QuerySpec::CompareToBound(std::string_view key, const NodePtr& sortValue, const QueryBound& bound) const
{
    // The sort value is not read in key order, which is why Select may pass null for it. The
    // bound's own key is not used here either.
    if (orderBy == OrderBy::Key) {
        return KeyOrder::Compare(key, BoundKeyText(bound));
    }
    const int c = CompareValues(sortValue, bound.value);
    // Without a bound key, every child whose value ties with the bound is on it and passes both
    // tests. With one, the key decides: a start at value 5 and key "c" drops child "b" holding 5
    // but keeps "c".
    if (c != 0 || !bound.key) {
        return c;
    }
    return KeyOrder::Compare(key, *bound.key);
}

bool QuerySpec::AfterStart(std::string_view key, const NodePtr& sortValue) const
{
    return !startAt || CompareToBound(key, sortValue, *startAt) >= 0;
}

bool QuerySpec::BeforeEnd(std::string_view key, const NodePtr& sortValue) const
{
    return !endAt || CompareToBound(key, sortValue, *endAt) <= 0;
}

std::vector<std::pair<std::string, NodePtr>> QuerySpec::Select(const NodePtr& node) const
{
    std::vector<std::pair<std::string, NodePtr>> rows;
    if (!node || !node->IsMap()) {
        return rows;
    }
    std::vector<std::pair<NodePtr, std::pair<std::string, NodePtr>>> keyed;
    keyed.reserve(node->ChildCount());
    for (const auto& [key, child] : node->Children()) {
        NodePtr sortValue = orderBy == OrderBy::Key ? nullptr : SortValue(key, child);
        // Rows outside the bounds are dropped before the sort, and the limit below counts only
        // rows that passed.
        if (AfterStart(key, sortValue) && BeforeEnd(key, sortValue)) {
            keyed.push_back({ std::move(sortValue), { key, child } });
        }
    }
    if (orderBy != OrderBy::Key) {
        // Children come in key order already, so a stable sort breaks ties by key.
        std::stable_sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return CompareValues(a.first, b.first) < 0; });
    }
    // The kept rows are the half-open range from first to last. Of 5 rows, limitToFirst 2 keeps 0
    // and 1, while limitToLast 2 moves first to 3 and keeps 3 and 4, still in ascending order. A
    // limit larger than the row count changes nothing.
    std::size_t first = 0;
    std::size_t last = keyed.size();
    if (limitToFirst && *limitToFirst < last) {
        last = *limitToFirst;
    }
    if (limitToLast && *limitToLast < last) {
        first = last - *limitToLast;
    }
    rows.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) {
        rows.push_back(std::move(keyed[i].second));
    }
    return rows;
}

NodePtr QuerySpec::Window(const NodePtr& node) const
{
    if (!IsFiltered()) {
        // Without bounds or a limit the node itself is handed back, with no copying. A plain value
        // has no children and gives null.
        return node && node->IsMap() ? node : nullptr;
    }
    // The map puts the children back in key order, so only Select shows the query's order. The
    // children stay shared with the source node; just the outer map is new.
    ChildMap children;
    for (auto& [key, child] : Select(node)) {
        children.emplace(std::move(key), std::const_pointer_cast<Node>(std::move(child)));
    }
    return Node::Map(std::move(children));
}

} // namespace realtime
