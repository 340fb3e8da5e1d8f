// The value a transaction body reads and replaces: the stored value when the
// body runs (on the client's worker thread), and the value it sets.
#pragma once

#include <functional>
#include <string>

#include "platform/backend/DataSnapshot.h"
#include "platform/backend/Value.h"

namespace backend {

enum class TransactionDecision { Commit, Abort };

class MutableData;
using TransactionBody = std::function<TransactionDecision(MutableData& data)>;

class MutableData {
public:
    MutableData(std::string key, Value value)
        : key(std::move(key))
        , value(std::move(value))
    {
    }

    const std::string& Key() const { return key; }
    const Value& GetValue() const { return value; }
    void SetValue(Value newValue) { value = std::move(newValue); }
    // The current value with the snapshot readers (children, child by path).
    DataSnapshot Current() const { return DataSnapshot(key, value.Node()); }

private:
    std::string key;
    Value value;
};

// How a transaction ended: committed (snapshot is the stored value) or aborted
// by its body (snapshot is the value the body last saw).
struct TransactionResult {
    bool committed = false;
    DataSnapshot snapshot;
};

} // namespace backend
