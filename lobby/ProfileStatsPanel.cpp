// Filling the statistics panel.
#include "lobby/ProfileStatsPanel.h"

#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <set>
#include <sstream>

#include "account/UltimateAccountManager.h"
#include "core/Backgammon.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/DatabaseEntities/Stat.h"
#include "core/Events.h"
#include "core/LevelUpManager.h"
#include "core/Logger.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"

namespace {

// Turns a profile and a statistics record into label texts and cup colours. All writing to the
// panel goes through RefreshUi: for the signed-in player RefreshFromAccount feeds it, at start and
// after a profile or stat update, while for another player the caller passes the records in.
// isUserPanel chooses between the two, so it must be set before Start runs. Either record may be
// null, and the part of the panel it fills then stays as it was.
void Show(const engine::Handle<ui::Label>& label, const std::string& text)
{
    if (ui::Label* target = label.Get()) {
        target->SetText(text);
    }
}

// Splits the stored text at its colons, so "c1:c3" gives the names c1 and c3. Order and repeats do
// not matter in a set, and an empty piece between two colons matches no cup.
std::set<std::string> CupNames(const std::string& cup)
{
    std::set<std::string> names;
    std::stringstream parts(cup);
    std::string part;
    while (std::getline(parts, part, ':')) {
        names.insert(part);
    }
    return names;
}

} // namespace

std::string ProfileStatsPanel::WinRatioText(int winCount, int lossCount)
{
    const int total = winCount + lossCount;
    // Besides the plain no-wins case, this keeps a total of zero out of the division below.
    if (winCount <= 0 || total <= 0) {
        return "0%";
    }
    // Single precision at every step, as the figures players know were worked out.
    const float quotient = static_cast<float>(winCount) / static_cast<float>(total);
    // The float type matters because the result is cut, not rounded: 29 wins and 71 losses give
    // exactly 29 here, while the same steps in double give 28.999... and would show 28%.
    const float percent = quotient * 100.0f;
    const int ratio = static_cast<int>(std::trunc(percent));
    Logger::Log(fmt::format("Ratio: {}, wins: {}, totalGames: {}", ratio, winCount, total));
    return std::to_string(ratio) + "%";
}

std::string ProfileStatsPanel::HighestDoubleText(int highest)
{
    // The stored figure is the cube value reached, and zero or a negative number counts as no
    // double.
    return highest <= 0 ? "0" : std::to_string(highest) + "/64";
}

std::string ProfileStatsPanel::JoinDate(std::int64_t unixMilliseconds)
{
    using namespace std::chrono;
    // Floor, not a plain cast, picks the day: one millisecond before 1970 belongs to 1969-12-31,
    // and cutting towards zero would move it to 1970-01-01.
    const sys_days day = floor<days>(sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(unixMilliseconds)));
    const year_month_day date(day);
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
        static_cast<unsigned>(date.day()));
}

void ProfileStatsPanel::Start()
{
    if (isUserPanel) {
        RefreshFromAccount();
        return;
    }
    // Another player's profile cannot be edited from here, so the edit text and the dimmer are
    // removed for good. The figures come later through RefreshUi.
    for (const auto& object : { editProfileText, profileDimmer }) {
        if (engine::SceneObject* target = object.Get()) {
            target->Destroy();
        }
    }
}

void ProfileStatsPanel::handleEvent(EventSender, int eventId, const std::any&)
{
    // A panel showing another player must ignore these events, or the signed-in player's figures
    // would replace the ones on view.
    if (isUserPanel && (eventId == Events::PROFILE_UPDATED || eventId == Events::STAT_UPDATED)) {
        RefreshFromAccount();
    }
}

void ProfileStatsPanel::RefreshFromAccount()
{
    auto& account = UltimateAccountManager::instance();
    // Both results are held in locals so that the raw pointers handed to RefreshUi stay valid
    // during the call.
    const auto profile = account.Profile();
    const auto stat = account.Stat();
    RefreshUi(profile.get(), stat.get(), nullptr);
}

void ProfileStatsPanel::RefreshUi(
    const DatabaseEntities::Profile* profile, const DatabaseEntities::Stat* stat, const render::Sprite* avatarImg)
{
    if (profile != nullptr) {
        Show(playerSince, JoinDate(profile->JoinTimeStamp));
        // On the player's own panel the profile supplies just the join date; name, level, flag and
        // picture are filled in for another player only.
        if (!isUserPanel) {
            if (ui::Label* name = playerName.Get()) {
                // The name is free text chosen by a player, so the label is put in plain mode
                // before it receives it.
                name->SetMode(ui::TextMode::Plain);
                name->SetTypedText(profile->Name);
            }
            Show(playerLevel, std::to_string(LevelUpManager::XPsToLevel(profile->XP)));
            if (ui::Image* flag = profileCountryCode.Get()) {
                flag->SetSprite(Backgammon::loadFlag(profile->CountryCode));
            }
            if (ui::Image* image = profileImage.Get()) {
                // A picture the caller already has is used directly; otherwise the avatar is
                // loaded from the profile into the image's handle.
                if (avatarImg != nullptr) {
                    image->SetOverrideSprite(*avatarImg);
                } else {
                    Backgammon::LoadAvatar(profile, profileImage);
                }
            }
        }
    }
    if (stat == nullptr) {
        return;
    }
    Show(biggestWin, std::to_string(stat->HighestWin));
    Show(highestBet, std::to_string(stat->HighestBet));
    Show(highestDouble, HighestDoubleText(stat->HighestDouble));
    Show(gamesPlayed, std::to_string(stat->GamesPlayed));
    Show(wins, std::to_string(stat->Wins));
    Show(loses, std::to_string(stat->Loses));
    Show(doublesOffered, std::to_string(stat->doublesOfferred));
    // The ratio rests on wins plus losses, not on GamesPlayed, so the two need not add up on
    // screen.
    Show(winRatio, WinRatioText(stat->Wins, stat->Loses));
    // Without cup text the cup images keep the colours they already have.
    if (stat->cup.empty()) {
        return;
    }
    const std::set<std::string> lit = CupNames(stat->cup);
    const std::pair<const char*, const engine::Handle<ui::Image>*> cups[] = { { "c1", &cupImages.c1 },
        { "c2", &cupImages.c2 }, { "c3", &cupImages.c3 }, { "c4", &cupImages.c4 } };
    for (const auto& [name, image] : cups) {
        if (ui::Image* target = image->Get()) {
            // The same value in all three channels tints the image grey: 1.0 leaves a won cup at
            // full brightness, about 0.35 darkens the others.
            const float channel = lit.contains(name) ? CUP_ON : CUP_OFF;
            target->SetColor(render::Color{ channel, channel, channel, 1.0f });
        }
    }
}
