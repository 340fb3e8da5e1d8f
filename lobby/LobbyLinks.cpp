// The lobby's addresses.
#include "lobby/LobbyLinks.h"

#include "platform/backend/BackendConfiguration.h"

// Looks up the support address on each call, so a later change of setting counts, and puts the
// defaults back.
std::string LobbyLinks::SupportHost()
{
    if (!supportHost.empty()) {
        return supportHost;
    }
    return backend::BackendConfiguration::Current().HttpUrl();
}

void LobbyLinks::Reset()
{
    storePage = "market://details?id=com.ombrelot.backgammon";
    supportHost.clear();
    website.clear();
    maxNameLength = 20;
}
