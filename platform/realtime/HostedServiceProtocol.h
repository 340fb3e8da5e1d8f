// Wire names shared by the hosted-service clients and our server: HTTP routes,
// JSON keys and error kinds, so both ends spell them one way.
#pragma once

namespace realtime::HostedServiceProtocol {

// Routes on the server's one port.
inline constexpr const char* WEBSOCKET_PATH = "/ws";
inline constexpr const char* AUTH_ANONYMOUS = "/auth/anonymous";
inline constexpr const char* AUTH_REFRESH = "/auth/refresh";
inline constexpr const char* AUTH_LOOKUP = "/auth/lookup";
inline constexpr const char* AUTH_SIGN_IN_WITH_IDENTITY = "/auth/signInWithIdentity";
inline constexpr const char* AUTH_LINK_WITH_IDENTITY = "/auth/linkWithIdentity";
inline constexpr const char* IDENTITY_ACCOUNTS = "/identity/accounts";
inline constexpr const char* IDENTITY_TOKEN = "/identity/token";
inline constexpr const char* FILES_PREFIX = "/files/";
inline constexpr const char* FILES_URL_PREFIX = "/files-url/";
inline constexpr const char* BLOBS_PREFIX = "/blobs/";
inline constexpr const char* BUNDLES_PREFIX = "/bundles/";
inline constexpr const char* PROBE = "/gen_204";
inline constexpr const char* GEO_LOCATION = "/geoLocation";
inline constexpr const char* SUPPORT = "/support";

// JSON keys of the auth and identity replies.
inline constexpr const char* KEY_UID = "uid";
inline constexpr const char* KEY_TOKEN = "token";
inline constexpr const char* KEY_REFRESH_TOKEN = "refreshToken";
inline constexpr const char* KEY_EXPIRES_AT = "expiresAt";
// In a socket's sign-in reply: how long the sign-in lasts, in milliseconds.
inline constexpr const char* KEY_EXPIRES_IN_MS = "expiresInMs";
inline constexpr const char* KEY_ANONYMOUS = "anonymous";
inline constexpr const char* KEY_PROVIDERS = "providers";
inline constexpr const char* KEY_ID_TOKEN = "idToken";
inline constexpr const char* KEY_NAME = "name";
inline constexpr const char* KEY_PASSWORD = "password";
inline constexpr const char* KEY_CLIENT_ID = "clientId";
inline constexpr const char* KEY_DOWNLOAD_URL = "downloadUrl";
inline constexpr const char* KEY_ERROR = "error";
inline constexpr const char* KEY_KIND = "kind";
inline constexpr const char* KEY_CODE = "code";
inline constexpr const char* KEY_MESSAGE = "message";

// The identity provider's name in a user's provider list.
inline constexpr const char* IDENTITY_PROVIDER = "identity";

// Error kinds a reply may carry.
inline constexpr const char* ERROR_INVALID_ARGUMENT = "invalid-argument";
inline constexpr const char* ERROR_UNAUTHENTICATED = "unauthenticated";
// The user is gone or disabled, or the credential is invalid: the one outcome
// that lets a device drop its cached sign-in.
inline constexpr const char* ERROR_USER_INVALID = "user-invalid";
inline constexpr const char* ERROR_CREDENTIAL_IN_USE = "credential-already-in-use";
inline constexpr const char* ERROR_PERMISSION_DENIED = "permission-denied";
inline constexpr const char* ERROR_NOT_FOUND = "not-found";
inline constexpr const char* ERROR_TOO_LARGE = "too-large";
inline constexpr const char* ERROR_RATE_LIMITED = "rate-limited";
inline constexpr const char* ERROR_INTERNAL = "internal";

// Numeric codes of those kinds that clients test for.
inline constexpr int CODE_PERMISSION_DENIED = -3;
inline constexpr int CODE_CREDENTIAL_IN_USE = 10;
inline constexpr int CODE_USER_INVALID = 17;
inline constexpr int CODE_GENERIC = 1;

} // namespace realtime::HostedServiceProtocol
