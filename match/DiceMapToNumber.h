// The end rotation (Euler degrees) of each die body that shows a number once the roll is over,
// per side, per die (L the secondary, R the primary) and per number. The values belong to the die
// models of the roll; the flat board turns its dice by the face picture instead and keeps the
// table for the models.
#pragma once

#include "platform/render/world/Vec3.h"

class DiceMapToNumber {
public:
    static constexpr render::Vec3 OPPONENT_L_ONE{ 108.982f, 70.811f, 72.257f };
    static constexpr render::Vec3 OPPONENT_L_TWO{ 182.076f, 5.075989f, 172.216f };
    static constexpr render::Vec3 OPPONENT_L_THREE{ 93.617f, -96.84799f, -188.286f };
    static constexpr render::Vec3 OPPONENT_L_FOUR{ 263.137f, 250.606f, -339.611f };
    static constexpr render::Vec3 OPPONENT_L_FIVE{ 171.96f, 175.4f, -292.486f };
    static constexpr render::Vec3 OPPONENT_L_SIX{ 277.736f, 781.559f, -418.203f };
    static constexpr render::Vec3 OPPONENT_R_ONE{ 225.664f, -462.139f, -81.104f };
    static constexpr render::Vec3 OPPONENT_R_TWO{ 186.852f, -4.018005f, 304.099f };
    static constexpr render::Vec3 OPPONENT_R_THREE{ 214.295f, -632.53f, -4.987976f };
    static constexpr render::Vec3 OPPONENT_R_FOUR{ 157.2f, -451.22f, 6.668991f };
    static constexpr render::Vec3 OPPONENT_R_FIVE{ 172.667f, -189.562f, -57.388f };
    static constexpr render::Vec3 OPPONENT_R_SIX{ 120.593f, -281.109f, -102.531f };
    static constexpr render::Vec3 USER_L_ONE{ 170.047f, -626.619f, 84.437f };
    static constexpr render::Vec3 USER_L_TWO{ 188.653f, 7.598f, -743.7f };
    static constexpr render::Vec3 USER_L_THREE{ 261.157f, 171.882f, -795.644f };
    static constexpr render::Vec3 USER_L_FOUR{ 106.654f, -47.84f, -684.041f };
    static constexpr render::Vec3 USER_L_FIVE{ 171.71f, 185.321f, -712.511f };
    static constexpr render::Vec3 USER_L_SIX{ 170.093f, 96.30499f, -816.271f };
    static constexpr render::Vec3 USER_R_ONE{ 78.687f, 89.508f, 85.869f };
    static constexpr render::Vec3 USER_R_TWO{ -0.418f, 185.809f, -19.927f };
    static constexpr render::Vec3 USER_R_THREE{ 57.922f, 103.142f, 5.344f };
    static constexpr render::Vec3 USER_R_FOUR{ -52.415f, 284.162f, -367.316f };
    static constexpr render::Vec3 USER_R_FIVE{ 2.845f, 8.183001f, -60.573f };
    static constexpr render::Vec3 USER_R_SIX{ 36.717f, 100.445f, -88.493f };

    enum class Die { Secondary, Primary };
    // The zero rotation for a number outside 1 to 6.
    static render::Vec3 GetRotation(bool isOpponent, Die die, int number);
};
