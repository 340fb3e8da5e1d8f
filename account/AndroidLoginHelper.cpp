// The sign-in, link and switch steps of one attempt.
#include "account/AndroidLoginHelper.h"

#include "core/Backgammon.h"
#include "core/Logger.h"
#include "platform/backend/AuthClient.h"
#include "platform/backend/IdentityClient.h"

namespace Kestrune {
namespace {

std::string KindName(backend::HostedServiceErrorKind kind)
{
    // With no default case, a compiler can warn when a new kind is missing here; the return after
    // the switch covers a value outside the enumerators.
    switch (kind) {
    case backend::HostedServiceErrorKind::Network:
        return "Network";
    case backend::HostedServiceErrorKind::TimedOut:
        return "TimedOut";
    case backend::HostedServiceErrorKind::UserInvalid:
        return "UserInvalid";
    case backend::HostedServiceErrorKind::CredentialInUse:
        return "CredentialInUse";
    case backend::HostedServiceErrorKind::InvalidArgument:
        return "InvalidArgument";
    case backend::HostedServiceErrorKind::PermissionDenied:
        return "PermissionDenied";
    case backend::HostedServiceErrorKind::NotFound:
        return "NotFound";
    case backend::HostedServiceErrorKind::TooLarge:
        return "TooLarge";
    case backend::HostedServiceErrorKind::RateLimited:
        return "RateLimited";
    case backend::HostedServiceErrorKind::NotSignedIn:
        return "NotSignedIn";
    case backend::HostedServiceErrorKind::Failed:
        return "Failed";
    }
    return "Failed";
}

} // namespace

template <class F> auto AndroidLoginHelper::WhileAlive(F call)
{
    // The weak pointer expires with the helper's lifeToken, so a result that arrives after the
    // helper is destroyed is dropped before this is touched. The returned lambda is not mutable,
    // so call must be callable as const.
    return [this, alive = std::weak_ptr<const char>(lifeToken), call = std::move(call)](const auto& result) {
        if (!alive.expired()) {
            call(result);
        }
    };
}

AndroidLoginHelper::AndroidLoginHelper(backend::AuthClient& auth, backend::IdentityClient& identity)
    : auth(auth)
    , identity(identity)
{
}

bool AndroidLoginHelper::IsCredentialConflict(const backend::HostedServiceError& error)
{
    // Example: Failed with code 10 is a conflict, while Failed with code 1, which PerformLogin
    // uses for a cancelled sign-in, is not.
    return error.kind == backend::HostedServiceErrorKind::CredentialInUse
        || (error.kind == backend::HostedServiceErrorKind::Failed && error.code == CREDENTIAL_IN_USE_CODE);
}

void AndroidLoginHelper::Fail(const backend::HostedServiceError& error) const
{
    if (failureCallback) {
        failureCallback(error);
    }
}

void AndroidLoginHelper::PerformLogin()
{
    if (!identity.IsConfigured()) {
        identity.Configure(Backgammon::GoogleWebClientId());
    }
    // Shared ending for the provider's answer and for both cancelled cases, so a cancel is logged
    // and reaches failureCallback like a sign-in error. Only a token leads on to Link.
    const auto signedIn = WhileAlive([this](const backend::HostedResult<std::string>& token) {
        if (!token.Ok()) {
            Logger::Log("ANLH: GoogleLoginError: " + token.error->ToString());
            return Fail(*token.error);
        }
        Logger::Log("ANLH: GotGoogleAccount");
        Link(*token.value);
    });
    // With no prompt set, the attempt fails at once, so failureCallback runs before PerformLogin
    // returns.
    if (!accountPrompt) {
        return signedIn(backend::HostedResult<std::string>::Failure(
            { backend::HostedServiceErrorKind::Failed, 1, "the account sign-in was cancelled" }));
    }
    // signedIn is captured by copy because the player may answer after PerformLogin has returned.
    // The answer needs its own guard, since identity is reached through this.
    accountPrompt(WhileAlive([this, signedIn](const std::optional<AccountChoice>& choice) {
        if (!choice) {
            return signedIn(backend::HostedResult<std::string>::Failure(
                { backend::HostedServiceErrorKind::Failed, 1, "the account sign-in was cancelled" }));
        }
        identity.SignIn(choice->name, choice->password, signedIn);
    }));
}

void AndroidLoginHelper::Link(const std::string& idToken)
{
    // idToken is copied into the handler: the reference belongs to the sign-in result, which may
    // be gone when the link answers.
    auth.LinkWithIdentity(idToken,
        WhileAlive([this, idToken](const backend::HostedResult<backend::AuthClient::UserPtr>& linked) {
            if (linked.Ok()) {
                if (successCallback) {
                    successCallback();
                }
                return;
            }
            const auto& error = *linked.error;
            Logger::Log("ANLH: LinkingAccountFailed: " + error.ToString());
            Logger::Log("ANLH: Exception Type: HostedServiceError." + KindName(error.kind));
            Logger::Log("ANLH: Exception Message: " + error.message);
            Logger::Log("ANLH: Stack Trace: none");
            if (!IsCredentialConflict(error)) {
                return Fail(error);
            }
            if (error.kind == backend::HostedServiceErrorKind::CredentialInUse) {
                Logger::Log("ANLH: " + error.message);
            } else {
                Logger::Log("ANLH: " + std::to_string(error.code) + ", " + error.message);
            }
            // Kept before the callback runs, so that requiresSwitchCallback may call ConfirmSwitch
            // directly.
            confirmCredential = idToken;
            if (requiresSwitchCallback) {
                requiresSwitchCallback();
            }
        }));
}

void AndroidLoginHelper::ConfirmSwitch()
{
    // Empty until a link has met a conflict, and again after RejectSwitch. The sign-in below does
    // not clear the token, so a failed switch can be tried again with it.
    if (!confirmCredential) {
        return Fail({ backend::HostedServiceErrorKind::InvalidArgument, 1, "no credential to sign in with" });
    }
    auth.SignInWithIdentity(*confirmCredential,
        WhileAlive([this](const backend::HostedResult<backend::AuthClient::UserPtr>& signedIn) {
            if (!signedIn.Ok()) {
                return Fail(*signedIn.error);
            }
            if (switchSuccessCallback) {
                switchSuccessCallback();
            }
        }));
}

void AndroidLoginHelper::RejectSwitch()
{
    // Forgets the token without calling any callback; a ConfirmSwitch after this fails with
    // InvalidArgument.
    confirmCredential.reset();
}

} // namespace Kestrune
