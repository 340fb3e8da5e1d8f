// The escrow's two transactions.
#include "online/StakeEscrow.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/ExtensionMethods.h"
#include "core/Logger.h"

namespace Kestrune {
namespace {

// Moves a stake out of a stored balance and back with two asynchronous transactions. Take starts
// the first and hooks a continuation to it, and Taken reports an amount only once that transaction
// has committed. Refund issues the second at once or leaves it to the continuations of the first,
// and refundIssued lets only one of these paths through.
constexpr std::int64_t MAX_BALANCE = std::numeric_limits<std::int32_t>::max();

// The stored balance, or none when the location holds something else.
std::optional<std::int64_t> BalanceOf(const backend::MutableData& data)
{
    const backend::Value& stored = data.GetValue();
    if (stored.Kind() == backend::ValueKind::Integer) {
        return stored.AsInteger();
    }
    // An empty location counts as a balance of 0, while a value of another kind makes either
    // transaction abort.
    if (stored.IsNull()) {
        return 0;
    }
    return std::nullopt;
}

void LogFailure(const char* what, const backend::Task<backend::TransactionResult>& task)
{
    if (const auto error = task.Error()) {
        ExtensionMethods::LogAll(*error);
    }
    Logger::LogError(what);
}

} // namespace

StakeEscrow::StakeEscrow(backend::DatabaseReference balance, std::int64_t stake)
    : balance(std::move(balance))
    , stake(stake)
{
}

std::shared_ptr<StakeEscrow> StakeEscrow::Take(backend::DatabaseReference balance, std::int64_t stake)
{
    std::shared_ptr<StakeEscrow> escrow(new StakeEscrow(std::move(balance), stake));
    auto taken = escrow->takenInBody;
    escrow->taking = escrow->balance.RunTransaction([taken, stake](backend::MutableData& data) {
        // Cleared first, so a run that aborts leaves 0 whatever an earlier run stored.
        taken->store(0);
        const auto stored = BalanceOf(data);
        if (!stored || *stored < stake) {
            return backend::TransactionDecision::Abort;
        }
        data.SetValue(backend::Value(*stored - stake));
        taken->store(stake);
        return backend::TransactionDecision::Commit;
    });
    std::weak_ptr<StakeEscrow> weak = escrow;
    // Holds the escrow weakly: once it is gone, a failure is still logged but no refund starts
    // here.
    escrow->taking.ContinueWith([weak](const backend::Task<backend::TransactionResult>& task) {
        const auto self = weak.lock();
        if (!task.IsCompletedSuccessfully()) {
            LogFailure("MM: stake not taken", task);
        }
        if (self && self->refundAsked) {
            self->IssueRefund();
        }
    });
    return escrow;
}

StakeEscrow::Outcome StakeEscrow::GetOutcome() const
{
    if (!taking.IsCompleted()) {
        return Outcome::Pending;
    }
    if (!taking.IsCompletedSuccessfully()) {
        return Outcome::Failed;
    }
    return taking.Result().committed ? Outcome::Taken : Outcome::Short;
}

std::int64_t StakeEscrow::Taken() const
{
    // The body stores the amount before the commit is known, so the counter is trusted only under
    // Outcome::Taken.
    return GetOutcome() == Outcome::Taken ? takenInBody->load() : 0;
}

void StakeEscrow::Refund()
{
    if (refundAsked) {
        return;
    }
    // Set before the outcome is read, so a taking that completes after that read finds the request
    // in its continuation.
    refundAsked = true;
    if (GetOutcome() != Outcome::Pending) {
        IssueRefund();
    }
    // Still pending: the taking's continuation issues it (the continuation
    // holds no strong reference, so the caller keeps the escrow alive through
    // its own continuation below).
    if (GetOutcome() == Outcome::Pending) {
        auto self = shared_from_this();
        taking.ContinueWith(
            [self](const backend::Task<backend::TransactionResult>&) { self->IssueRefund(); });
    }
}

void StakeEscrow::IssueRefund()
{
    const std::int64_t amount = Taken();
    if (refundIssued || amount <= 0) {
        return;
    }
    // Set before the transaction starts: when both continuations of a pending taking get here, the
    // second returns above. A failed refund is logged, not retried.
    refundIssued = true;
    Logger::Log("MM: refunding stake " + std::to_string(amount));
    // Adds to the balance as it stands now: 500 less a stake of 200 is 300, a win of 1000 makes
    // 1300, and the refund gives 1500.
    refunding = balance.RunTransaction([amount](backend::MutableData& data) {
        const auto stored = BalanceOf(data);
        if (!stored) {
            return backend::TransactionDecision::Abort;
        }
        data.SetValue(backend::Value(std::min(*stored + amount, MAX_BALANCE)));
        return backend::TransactionDecision::Commit;
    });
    refunding.ContinueWith([amount](const backend::Task<backend::TransactionResult>& task) {
        if (!task.IsCompletedSuccessfully() || !task.Result().committed) {
            LogFailure(("MM: refund failed: " + std::to_string(amount)).c_str(), task);
        }
    });
}

} // namespace Kestrune
