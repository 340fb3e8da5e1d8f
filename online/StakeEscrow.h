// The stake of a search or a duel held in escrow: one transaction on the
// stored balance takes exactly the board's price (or nothing when the balance
// is short), and a refund adds back exactly what was taken, whenever the
// taking completes, once. No absolute balance is ever written, so credits made
// meanwhile (a win paid by the server) are kept.
//
//     auto escrow = StakeEscrow::Take(account.UserReference("profile/bC"), board.Price);
//     co_await ExtensionMethods::WaitFor(escrow->Taking(), 10);
//     ...
//     escrow->Refund();                  // on every failure after the stake was asked for
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/backend/DatabaseReference.h"
#include "platform/backend/Task.h"

namespace Kestrune {

class StakeEscrow : public std::enable_shared_from_this<StakeEscrow> {
public:
    enum class Outcome { Pending, Taken, Short, Failed };

    // Starts taking stake coins from the balance at that location.
    static std::shared_ptr<StakeEscrow> Take(backend::DatabaseReference balance, std::int64_t stake);

    // The taking's transaction (committed: taken; aborted: short or unreadable).
    const backend::Task<backend::TransactionResult>& Taking() const { return taking; }
    Outcome GetOutcome() const;
    // The stake taken, 0 before the taking has committed.
    std::int64_t Taken() const;

    // Gives back what was taken: at once when taken, on completion while pending;
    // nothing when nothing was taken. Only the first call counts.
    void Refund();
    bool RefundAsked() const { return refundAsked; }
    // The refund's transaction once it has been issued (invalid before).
    const backend::Task<backend::TransactionResult>& Refunding() const { return refunding; }

private:
    StakeEscrow(backend::DatabaseReference balance, std::int64_t stake);
    void IssueRefund();

    backend::DatabaseReference balance;
    const std::int64_t stake;
    std::shared_ptr<std::atomic<std::int64_t>> takenInBody = std::make_shared<std::atomic<std::int64_t>>(0);
    backend::Task<backend::TransactionResult> taking;
    backend::Task<backend::TransactionResult> refunding;
    bool refundAsked = false;
    bool refundIssued = false;
};

} // namespace Kestrune
