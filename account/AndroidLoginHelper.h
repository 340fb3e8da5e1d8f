// One attempt to make the anonymous account permanent: the phone's account
// sign-in (our identity provider) gives an ID token, the sign-in service links
// the current user with it, and when that identity already belongs to another
// user of the game the token is kept until the player agrees to switch to that
// account. The server checks every ID token before it links or signs in.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/HostedServiceError.h"

namespace backend {
class AuthClient;
class IdentityClient;
} // namespace backend

namespace Kestrune {

class AndroidLoginHelper {
public:
    // The service's error code for a credential another account already holds.
    static constexpr int CREDENTIAL_IN_USE_CODE = 10;

    // The account the player chose on the phone.
    struct AccountChoice {
        std::string name;
        std::string password;
    };
    using ChoiceDone = std::function<void(std::optional<AccountChoice> choice)>;
    // Asks the player for the account (the lobby's sign-in dialog); none when
    // the player cancelled. Unset, every attempt counts as cancelled.
    static inline std::function<void(ChoiceDone done)> accountPrompt;

    AndroidLoginHelper(backend::AuthClient& auth, backend::IdentityClient& identity);

    std::function<void()> successCallback;
    std::function<void(const backend::HostedServiceError& error)> failureCallback;
    std::function<void()> requiresSwitchCallback;
    std::function<void()> switchSuccessCallback;
    // The ID token kept for a switch.
    std::optional<std::string> confirmCredential;

    // Sign-in with the phone's account, then the link.
    void PerformLogin();
    // Signs in with the kept token (the other account); fails without one.
    void ConfirmSwitch();
    void RejectSwitch();

    // Whether a failed link means that another account holds the identity:
    // the conflict kind, or the general kind with the in-use code.
    static bool IsCredentialConflict(const backend::HostedServiceError& error);

private:
    void Link(const std::string& idToken);
    void Fail(const backend::HostedServiceError& error) const;
    // Calls into this object only while it is the current attempt.
    template <class F> auto WhileAlive(F call);

    backend::AuthClient& auth;
    backend::IdentityClient& identity;
    std::shared_ptr<const char> lifeToken = std::make_shared<const char>('\0');
};

} // namespace Kestrune
