// The computer opponent of a bot match. Its strength levels are nested in it; the decisions they
// drive (MegaDecisions) are pure, so the scene component that acts them out through the opponent
// events stays a thin layer on top.
#pragma once

#include <string_view>

namespace bots {

class MegaPlayer {
public:
    // Prefix of the bot's log lines (no blank after the colon).
    static constexpr std::string_view TAG = "MP:";

    class MegaLevel;
    class MegaLevelNooob;
    class MegaLevelMedium;
    class MegaLevelAggressive;
};

} // namespace bots
