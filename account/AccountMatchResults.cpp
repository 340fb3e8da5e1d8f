// Applying match results.
#include "account/AccountMatchResults.h"

void AccountMatchResults::OnGameResult(
    UltimateAccountManager& account, const std::shared_ptr<MatchResult>& result)
{
    (void)account;
    (void)result;
}

void AccountMatchResults::OnMoveConfirmed(UltimateAccountManager& account)
{
    (void)account;
}

void AccountMatchResults::SetMatchResult(
    UltimateAccountManager& account, const std::shared_ptr<MatchResult>& result)
{
    (void)account;
    (void)result;
}

void AccountMatchResults::FillMatchHooks(UltimateAccountManager& account)
{
    (void)account;
}

void AccountMatchResults::ClearMatchHooks() { }
