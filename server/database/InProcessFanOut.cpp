// Events of a write for the listens it changes: plain listens at or above a
// changed path get the change (an update's changes merged into one event),
// those below it their new value, filtered queries their new window.
#include "server/database/InProcessFanOut.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "platform/realtime/DatabaseProtocol.h"
#include "platform/realtime/NodeJson.h"
#include "server/database/AccessRules.h"
#include "server/database/DatabaseInstance.h"
#include "server/database/SessionState.h"

namespace server {

using realtime::DatabaseProtocol;
using realtime::Node;
using realtime::NodeJson;
using realtime::NodePtr;
using realtime::Path;
using realtime::Tree;

namespace {

std::string JoinPrefix(const Path& path, std::size_t n)
{
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
            text += '/';
        }
        text += path.Segments()[i];
    }
    return text;
}

} // namespace

// The events of one write built so far, by listen id, change and filtered value,
// so that many listeners of one location share one message. The values are kept
// so that their addresses stay theirs.
struct InProcessFanOut::SharedEvents {
    struct Entry {
        NodePtr value;
        std::shared_ptr<const realtime::SharedMessage> event;
    };
    std::map<std::tuple<std::int64_t, std::size_t, const Node*>, Entry> entries;
};

InProcessFanOut::InProcessFanOut(const AccessRules& rules)
    : rules(rules)
{
}

ListenerFanOut::Factory InProcessFanOut::MakeFactory()
{
    return
        [](const std::string&, const AccessRules& rules) { return std::make_unique<InProcessFanOut>(rules); };
}

void InProcessFanOut::Add(Listen& listen)
{
    listens[listen.pathText].push_back(&listen);
}

void InProcessFanOut::Remove(const Listen& listen)
{
    const auto it = listens.find(listen.pathText);
    if (it == listens.end()) {
        return;
    }
    std::erase(it->second, &listen);
    if (it->second.empty()) {
        listens.erase(it);
    }
}

void InProcessFanOut::Publish(const AppliedWrite& write, Outbox& outbox)
{
    const auto& changes = write.changes;
    const auto& instance = write.instance;
    // Plain listens at or above a changed path get the changes under them in one
    // event, so an update reaches each listener whole. Filtered queries send their
    // new window once, after all changes.
    std::vector<Listen*> order;
    std::map<Listen*, std::vector<std::size_t>> under;
    std::vector<Listen*> queries;
    auto touch = [&](Listen* listen, std::optional<std::size_t> change) {
        if (listen->spec.IsFiltered()) {
            if (std::find(queries.begin(), queries.end(), listen) == queries.end()) {
                queries.push_back(listen);
            }
            return;
        }
        // A listen sits in one list, so one change reaches it once: a lone change
        // (the common write, fanned out to many) needs no bookkeeping per listen.
        if (changes.size() == 1) {
            order.push_back(listen);
            return;
        }
        auto [it, inserted] = under.try_emplace(listen);
        if (inserted) {
            order.push_back(listen);
        }
        if (change) {
            it->second.push_back(*change);
        }
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Path& path = changes[i].first;
        for (std::size_t n = 0; n <= path.Size(); ++n) {
            const auto it = listens.find(JoinPrefix(path, n));
            if (it != listens.end()) {
                for (Listen* listen : it->second) {
                    touch(listen, i);
                }
            }
        }
        const std::string text = path.ToString();
        auto begin = path.IsRoot() ? listens.upper_bound("") : listens.lower_bound(text + "/");
        auto end = path.IsRoot() ? listens.end() : listens.lower_bound(text + "0");
        for (auto it = begin; it != end; ++it) {
            for (Listen* listen : it->second) {
                if (listen->spec.IsFiltered()) {
                    touch(listen, std::nullopt);
                    continue;
                }
                const NodePtr before = Tree::GetIn(write.previous[i], listen->path.RelativeTo(path));
                NodePtr after = instance.Data().Get(listen->path);
                if (!Node::Equal(before, after)) {
                    after = rules.FilterRead(
                        instance.Name(), listen->session->userId, listen->path, std::move(after));
                    outbox.Queue(listen->session->sink,
                        DatabaseProtocol::DataEvent(listen->id, listen->pathText, NodeJson::ToJson(after)),
                        MessageKind::Event);
                }
            }
        }
    }
    static const std::vector<std::size_t> ONLY_CHANGE{ 0 };
    SharedEvents shared;
    for (Listen* listen : order) {
        SendPlainEvent(instance.Name(), *listen, changes, changes.size() == 1 ? ONLY_CHANGE : under[listen],
            shared, outbox);
    }
    for (Listen* listen : queries) {
        NodePtr window = rules.FilterRead(instance.Name(), listen->session->userId, listen->path,
            instance.Select(listen->path, listen->spec));
        if (!Node::Equal(window, listen->lastWindow)) {
            listen->lastWindow = window;
            outbox.Queue(listen->session->sink,
                DatabaseProtocol::DataEvent(listen->id, listen->pathText, NodeJson::ToJson(window)),
                MessageKind::Event);
        }
    }
}

void InProcessFanOut::SendPlainEvent(const std::string& instance, Listen& listen,
    const Tree::Changes& changes, const std::vector<std::size_t>& under, SharedEvents& shared,
    Outbox& outbox) const
{
    const std::string& userId = listen.session->userId;
    if (under.size() == 1) {
        const auto& [path, value] = changes[under.front()];
        NodePtr filtered = rules.FilterRead(instance, userId, path, value);
        auto [it, inserted]
            = shared.entries.try_emplace(std::make_tuple(listen.id, under.front(), filtered.get()));
        if (inserted) {
            it->second.event = std::make_shared<const realtime::SharedMessage>(
                DatabaseProtocol::DataEvent(listen.id, path.ToString(), NodeJson::ToJson(filtered)));
            it->second.value = std::move(filtered);
        }
        outbox.Queue(listen.session->sink, it->second.event, MessageKind::Event);
        return;
    }
    nlohmann::json merge = nlohmann::json::object();
    for (const std::size_t i : under) {
        const auto& [path, value] = changes[i];
        merge[path.RelativeTo(listen.path).ToString()]
            = NodeJson::ToJson(rules.FilterRead(instance, userId, path, value));
    }
    auto event = DatabaseProtocol::DataEvent(listen.id, listen.pathText, std::move(merge));
    event[DatabaseProtocol::MERGE] = true;
    outbox.Queue(listen.session->sink, std::move(event), MessageKind::Event);
}

} // namespace server
