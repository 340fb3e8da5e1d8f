// Addresses the lobby sends the player to, kept as settings rather than
// written into the dialogs: the store page of a five-star rating, the host of
// the support function (empty: the game's own server) and the game's website.
#pragma once

#include <cstddef>
#include <string>

class LobbyLinks {
public:
    static inline std::string storePage = "market://details?id=com.ombrelot.backgammon";
    static inline std::string supportHost;
    static inline std::string website;
    // A display name is cut to this many characters when it is saved.
    static inline std::size_t maxNameLength = 20;

    // The support function's base address: the setting, else the server's HTTP address.
    static std::string SupportHost();
    static void Reset();
};
