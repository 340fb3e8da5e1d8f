// An opponent's move: where the checker leaves and where it lands. Read off the
// wire (ExtensionMethods::DeserializeMoveRecord) it keeps the writer's point
// numbers; the live exchange mirrors each n to 25 - n before raising it, while
// the bot makes its moves in this user's numbers.
#pragma once

class RemoteSide {
public:
    struct RemoteMove {
        static constexpr int LOCATION_HOME = 1; // a point, 1 to 24
        static constexpr int LOCATION_DEAD = 2; // the bar
        static constexpr int LOCATION_EATEN = 3; // borne off

        int srcLocation = 0;
        int destLocation = 0;
        int sourceNumber = 0;
        int destNumber = 0;

        bool operator==(const RemoteMove&) const = default;
    };
};
