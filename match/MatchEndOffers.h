// What the end-of-game screen offers once the result is in: the video that
// doubles the match's XP, to players it is open to, and a rematch after a
// friend duel.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

struct MatchResult;
namespace DatabaseEntities {
class Profile;
}
namespace ui {
class Popup;
}

class MatchEndOffers {
public:
    // Countries the double-XP video is not offered in. A code counts as listed
    // when this text contains it, compared without regard to case.
    static constexpr std::string_view DOUBLE_XP_EXCLUDED_COUNTRIES
        = ",YE,YT,ZM,XK,WS,WF,VU,VN,VI,VG,VE,VC,VA,UZ,UY,UG,TZ,TV,TT,TO,TN,TM,TL,TK,TJ,TG,TF,TD,TC,SZ,SY,SX,"
          "SV,"
          "ST,SS,SR,SO,SN,SM,SL,SJ,SI,SH,SD,SB,RW,RE,PW,PS,PN,PM,PH,PG,PF,PE,OM,NU,NR,NP,NI,NG,NF,NE,NC,NA,"
          "MZ,MW,MV,"
          "MU,MT,MS,MR,MP,MO,MN,MM,ML,MK,MH,MG,MF,ME,MD,MC,MA,LY,LS,LR,LK,LI,LC,LA,KZ,KY,KP,KN,KM,KI,KH,KG,"
          "KE,JO,JM,"
          "JE,IS,IO,IM,ID,HT,HN,HM,GY,GW,GT,GS,GQ,GP,GN,GM,GL,GI,GG,GF,GD,GA,FO,FM,FK,FJ,ET,ER,EH,EE,EC,DZ,"
          "DO,DM,DJ,"
          "CX,CW,CV,CU,CR,CM,CL,CK,CI,CG,CF,CD,CC,BZ,BY,BW,BV,BT,BS,BQ,BO,BN,BM,BL,BJ,BI,BH,BF,BD,BA,AX,AW,"
          "AS,AQ,AO,"
          "AM,AI,AG,AF,AD,SC,MQ,LB,AZ,SK,PY,BB,PA,HR,GH,IN,PK,BG,IQ,RS,AL,CO,PT,TH,GE,MY,GR";
    static constexpr std::int32_t DOUBLE_XP_MIN_COINS = 5000;

    // The end-of-game screen's objects the offers show or hide.
    struct Screen {
        std::vector<engine::Handle<engine::SceneObject>> doubleXPS;
        engine::Handle<engine::SceneObject> winnerRematchButton;
        engine::Handle<engine::SceneObject> loserRematchButton;
        engine::Handle<ui::Popup> noNetworkPanel;
    };

    static bool IsExcludedCountry(std::string_view countryCode);
    // Open to a profile from a country not listed, with at least DOUBLE_XP_MIN_COINS,
    // while the ad service has the video ready and not limited.
    static bool OffersDoubleXp(const DatabaseEntities::Profile& profile);

    // At the result: the network panel goes, the ad service learns the XP the
    // video would double, the double-XP objects follow OffersDoubleXp once the
    // profile is loaded, and a friend duel shows both rematch buttons.
    static void Show(const MatchResult& result, const Screen& screen);
};
