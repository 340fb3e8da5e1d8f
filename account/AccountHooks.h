// The hooks through which the layers below the account read it: the core's
// (current match, duel session, the level manager's profile and result XP),
// the resource loader's (country, board assets, social token, downloads) and
// the match's. The account fills them when it starts and clears them when it ends.
#pragma once

class UltimateAccountManager;

class AccountHooks {
public:
    static void Fill(UltimateAccountManager& account);
    static void Clear();
};
