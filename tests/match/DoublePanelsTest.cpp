// The cube's offers and answers on the simulated clock: the panel of a
// received double or redouble with its 11-second auto-accept, the countdown of
// the user's own offer, and the press of the double button, which must not
// offer anything once the game is over.
#include <gtest/gtest.h>

#include "core/EventSubscription.h"
#include "core/Events.h"
#include "match/DoubleOffer.h"
#include "match/DoubleOfferredPanel.h"
#include "match/GameMatchHooks.h"
#include "match/OfferDoublePanel.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/core/Image.h"
#include "tests/match/BusRecorder.h"
#include "tests/match/MatchTestScene.h"

namespace match::test {
namespace {

using Turn = DoubleState::Turn;

// The match flow's part of the cube: each accepted double goes to the side
// taking it and is announced, and an answer to the user's offer that comes
// after the cube is already the opponent's changes nothing.
class CubeFlow {
public:
    explicit CubeFlow(std::shared_ptr<DoubleState> cube)
        : cube(*cube)
        , shared(std::move(cube))
    {
    }

private:
    void Take(Turn side)
    {
        cube.turn = side;
        cube.Multiply();
        Events::ariseHandlers<Events::DOUBLE_STATE_CHANGED>(nullptr, shared);
    }

    DoubleState& cube;
    std::shared_ptr<DoubleState> shared;
    EventSubscription local{ Events::localEventHandlers,
        EventHandler(this, nullptr, [this](EventSender, int id, const std::any&) {
            if (id == Events::DOUBLE_OFFER_ACCEPT_CLICKED || id == Events::DOUBLE_OFFER_REDOUBLE_CLICKED) {
                Take(Turn::USER);
            }
        }) };
    EventSubscription remote{ Events::remoteEventHandlers,
        EventHandler(this, nullptr, [this](EventSender, int id, const std::any& data) {
            if (id == Events::O_DOUBLE_OFFER_RESPONSE
                && Events::DataOf<Events::O_DOUBLE_OFFER_RESPONSE>(data) > 0 && !cube.IsOpponentTurn()) {
                Take(Turn::OPPONENT);
            }
        }) };
};

class DoublePanelsTest : public ::testing::Test {
protected:
    DoublePanelsTest()
    {
        scene.StartHumanMatch();
        doublePanel = &MakeAnswerPanel("RespondDoublePanel", DoubleOfferredPanel::Kind::Double);
        redoublePanel
            = &MakeAnswerPanel("redoubleRequestReceivedDialog", DoubleOfferredPanel::Kind::Redouble);
        auto& waiting = scene.MakePopup("OfferDoublePanel");
        offerPanel = &waiting.Object().AddComponent<OfferDoublePanel>();
        offerPanel->timerText
            = ui::UiFactory::CreateLabel(waiting.Object(), "timerText", { 0, 0, 200, 60 }, "");
        flow = std::make_unique<CubeFlow>(scene.controller.cube);
        scene.driver.RunFrames(1);
    }

    DoubleOfferredPanel& MakeAnswerPanel(const std::string& name, DoubleOfferredPanel::Kind kind)
    {
        ui::Popup& popup = scene.MakePopup(name);
        auto& object = popup.Object();
        auto& panel = object.AddComponent<DoubleOfferredPanel>(kind);
        panel.gameController = scene.controller.Handle();
        panel.DoubleSizeText = ui::UiFactory::CreateLabel(object, "DoubleSizeText", { 0, 0, 200, 60 }, "");
        panel.NewBetText = ui::UiFactory::CreateLabel(object, "NewBetText", { 0, 60, 200, 60 }, "");
        panel.Timer = ui::UiFactory::CreatePanel(object, "Timer", { 0, 120, 200, 20 }, render::Color{});
        panel.RedoubleButton
            = ui::UiFactory::CreateButton(object, "RedoubleButton", { 0, 140, 200, 60 }, "").Object();
        panel.RedoubleButtonDisabled
            = ui::UiFactory::CreateButton(object, "RedoubleButtonDisabled", { 0, 140, 200, 60 }, "").Object();
        return panel;
    }

    DoubleState& Cube() { return *scene.controller.cube; }
    void OpponentOffers()
    {
        Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFERED>(nullptr, scene.ServerNow());
    }
    void OpponentAnswers(int answer)
    {
        Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFER_RESPONSE>(nullptr, answer);
    }
    int AutoAccepts() const { return bus.Count(Events::DOUBLE_OFFER_ACCEPT_CLICKED); }
    std::vector<int> OwnOfferAnswers() const { return bus.Values(Events::O_DOUBLE_OFFER_RESPONSE, true); }

    MatchTestScene scene;
    BusRecorder bus;
    DoubleOfferredPanel* doublePanel = nullptr;
    DoubleOfferredPanel* redoublePanel = nullptr;
    OfferDoublePanel* offerPanel = nullptr;
    std::unique_ptr<CubeFlow> flow;
};

TEST_F(DoublePanelsTest, AnUnansweredOfferIsTakenAfterElevenSeconds)
{
    doublePanel->dialog->Show();
    OpponentOffers();
    EXPECT_TRUE(doublePanel->TimerActive);
    EXPECT_FALSE(redoublePanel->TimerActive);
    EXPECT_EQ(doublePanel->DoubleSizeText->Text(), "2X");
    EXPECT_EQ(doublePanel->NewBetText->Text(), "1000");
    scene.driver.RunFor(5.5);
    EXPECT_NEAR(doublePanel->Timer->FillAmount(), 0.5F, 0.01F);
    scene.driver.RunFor(5.45);
    EXPECT_EQ(AutoAccepts(), 0);
    scene.driver.RunFor(0.1);
    EXPECT_EQ(AutoAccepts(), 1);
    EXPECT_FALSE(doublePanel->TimerActive);
    EXPECT_EQ(doublePanel->dialog->State(), ui::PopupState::Hiding);
    EXPECT_EQ(Cube().CurrentMultiplier, 2);
    EXPECT_EQ(Cube().turn, Turn::USER);
    scene.driver.RunFor(20.0);
    EXPECT_EQ(AutoAccepts(), 1);
}

TEST_F(DoublePanelsTest, TakingOrDroppingStopsTheTimer)
{
    for (const int answer : { Events::DOUBLE_OFFER_ACCEPT_CLICKED, Events::DOUBLE_OFFER_REJECT_CLICKED,
             Events::DOUBLE_OFFER_REDOUBLE_CLICKED }) {
        SCOPED_TRACE(answer);
        OpponentOffers();
        scene.driver.RunFor(3.0);
        Events::ariseHandlers(nullptr, answer);
        EXPECT_FALSE(doublePanel->TimerActive);
    }
    OpponentOffers();
    Events::ariseHandlers<Events::RESIGN_CLICKED>(nullptr, true);
    EXPECT_FALSE(doublePanel->TimerActive);
    bus.Clear();
    scene.driver.RunFor(15.0);
    EXPECT_EQ(AutoAccepts(), 0);
    // The user's redouble went unanswered, so the opponent took it.
    EXPECT_EQ(OwnOfferAnswers(), std::vector<int>{ 1 });
    EXPECT_EQ(Cube().CurrentMultiplier, 8);
    EXPECT_EQ(Cube().turn, Turn::OPPONENT);
}

TEST_F(DoublePanelsTest, AnOfferStillOpenWhenTheGameEndsIsNotTaken)
{
    OpponentOffers();
    scene.driver.RunFor(4.0);
    scene.match->gameFinished = true;
    scene.driver.RunFor(10.0);
    EXPECT_FALSE(doublePanel->TimerActive);
    EXPECT_EQ(AutoAccepts(), 0);

    scene.match->gameFinished = false;
    OpponentOffers();
    Events::ariseHandlers<Events::GAME_RESULT>(nullptr, std::shared_ptr<MatchResult>());
    scene.driver.RunFor(12.0);
    EXPECT_EQ(AutoAccepts(), 0);
    EXPECT_EQ(Cube().CurrentMultiplier, 1);
}

// The user's own offer: the button raises the negated id at once and the offer
// 1.7 s later; the waiting panel counts 00:11 down and takes silence as consent.
TEST_F(DoublePanelsTest, OwnOfferCountsDownAndTimesOutAsAccepted)
{
    DoubleOffer::Press(&scene.controller, scene.controller.Handle());
    EXPECT_EQ(bus.Ids(), std::vector<int>{ -Events::DOUBLE_CLICKED });
    scene.driver.RunFor(1.65);
    EXPECT_EQ(bus.Count(Events::DOUBLE_CLICKED), 0);
    scene.driver.RunFor(0.1);
    EXPECT_EQ(bus.Count(Events::DOUBLE_CLICKED), 1);
    EXPECT_TRUE(offerPanel->timerStarted);
    scene.driver.RunFrames(1);
    EXPECT_EQ(offerPanel->timerText->Text(), "00:10");
    scene.driver.RunFor(10.5);
    EXPECT_EQ(offerPanel->timerText->Text(), "00:00");
    EXPECT_TRUE(OwnOfferAnswers().empty());
    scene.driver.RunFor(0.6);
    EXPECT_EQ(OwnOfferAnswers(), std::vector<int>{ 1 });
    EXPECT_FALSE(offerPanel->timerStarted);
    EXPECT_EQ(Cube().turn, Turn::OPPONENT);
    EXPECT_EQ(Cube().CurrentMultiplier, 2);
    scene.driver.RunFor(15.0);
    EXPECT_EQ(OwnOfferAnswers(), std::vector<int>{ 1 });

    EXPECT_EQ(OfferDoublePanel::RemainingText(11000), "00:11");
    EXPECT_EQ(OfferDoublePanel::RemainingText(10999), "00:10");
    EXPECT_EQ(OfferDoublePanel::RemainingText(-3), "00:00");
    EXPECT_EQ(OfferDoublePanel::RemainingText(75000), "01:15");
}

// The opponent answered the user's offer just as it ran out: the answer came
// first, so the panel stops and the late time-out accepts nothing twice.
TEST_F(DoublePanelsTest, AnAnswerBeforeTheTimeOutStopsTheCountdown)
{
    Events::ariseHandlers<Events::DOUBLE_CLICKED>(nullptr);
    scene.driver.RunFor(10.9);
    OpponentAnswers(1);
    EXPECT_FALSE(offerPanel->timerStarted);
    scene.driver.RunFor(2.0);
    EXPECT_EQ(OwnOfferAnswers(), std::vector<int>{ 1 });
    EXPECT_EQ(Cube().CurrentMultiplier, 2);

    // The cube is the opponent's now: a time-out of a later offer sends no acceptance.
    Events::ariseHandlers<Events::DOUBLE_OFFER_REDOUBLE_CLICKED>(nullptr);
    Cube().turn = Turn::OPPONENT;
    scene.driver.RunFor(12.0);
    EXPECT_EQ(OwnOfferAnswers(), std::vector<int>{ 1 });
}

// A redouble answering the user's offer: the redouble panel runs its own 11
// seconds; accepting it leaves the cube at 4 with the user.
TEST_F(DoublePanelsTest, ARedoubleRunsTheRedoublePanel)
{
    Events::ariseHandlers<Events::DOUBLE_CLICKED>(nullptr);
    scene.driver.RunFor(3.0);
    // The redouble dialog opens as the answer arrives.
    redoublePanel->dialog->Show();
    OpponentAnswers(2);
    EXPECT_FALSE(offerPanel->timerStarted);
    EXPECT_FALSE(doublePanel->TimerActive);
    EXPECT_TRUE(redoublePanel->TimerActive);
    EXPECT_EQ(Cube().CurrentMultiplier, 2);
    EXPECT_EQ(Cube().turn, Turn::OPPONENT);
    EXPECT_EQ(redoublePanel->DoubleSizeText->Text(), "4X");
    EXPECT_EQ(redoublePanel->NewBetText->Text(), "2000");
    scene.driver.RunFor(11.1);
    EXPECT_EQ(AutoAccepts(), 1);
    EXPECT_EQ(Cube().CurrentMultiplier, 4);
    EXPECT_EQ(Cube().turn, Turn::USER);

    OpponentAnswers(-1);
    EXPECT_FALSE(redoublePanel->TimerActive);
    Events::ariseRemoteHandlers<Events::O_DOUBLE_OFFER_RESPONSE>(nullptr, 2);
    EXPECT_TRUE(redoublePanel->TimerActive);
    OpponentAnswers(1);
    EXPECT_FALSE(redoublePanel->TimerActive);
}

// A cube change rewrites the texts of a panel nobody is looking at, follows the
// redouble button, and never starts a timer.
TEST_F(DoublePanelsTest, ACubeChangeRewritesHiddenTextsOnly)
{
    EXPECT_TRUE(doublePanel->RedoubleButton->IsActiveSelf());
    EXPECT_FALSE(doublePanel->RedoubleButtonDisabled->IsActiveSelf());
    Events::ariseHandlers<Events::DOUBLE_STATE_CHANGED>(nullptr, scene.controller.cube);
    EXPECT_EQ(doublePanel->DoubleSizeText->Text(), "2X");
    EXPECT_FALSE(doublePanel->TimerActive);
    EXPECT_FALSE(redoublePanel->TimerActive);

    doublePanel->dialog->Show();
    scene.driver.RunFor(1.0);
    Cube().turn = Turn::USER;
    Cube().Multiply();
    scene.profile->CoinBalance = 0;
    Events::ariseHandlers<Events::DOUBLE_STATE_CHANGED>(nullptr, scene.controller.cube);
    EXPECT_EQ(doublePanel->DoubleSizeText->Text(), "2X");
    EXPECT_FALSE(doublePanel->RedoubleButton->IsActiveSelf());
    EXPECT_TRUE(doublePanel->RedoubleButtonDisabled->IsActiveSelf());
    EXPECT_EQ(redoublePanel->DoubleSizeText->Text(), "4X");
    scene.driver.RunFor(15.0);
    EXPECT_EQ(AutoAccepts(), 0);
}

// A press whose delayed offer would come after the game ended, or after the
// controller left, offers nothing; the negated id has gone out already.
TEST_F(DoublePanelsTest, NoOfferAfterTheEnd)
{
    struct Row {
        const char* name;
        std::function<void()> meanwhile;
    };
    const std::vector<Row> rows = {
        { "game finished", [this] { scene.match->gameFinished = true; } },
        { "match gone", [this] { scene.match = nullptr; } },
        { "another controller",
            [this] {
                GameMatchHooks::gameController = [] { return engine::Handle<GameControllerView>(); };
            } },
        { "controller destroyed", [this] { scene.controller.Destroy(); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bus.Clear();
        const auto match = scene.match;
        DoubleOffer::Press(&scene.controller, scene.controller.Handle());
        scene.driver.RunFor(1.0);
        row.meanwhile();
        scene.driver.RunFor(1.0);
        EXPECT_EQ(bus.Count(-Events::DOUBLE_CLICKED), 1);
        EXPECT_EQ(bus.Count(Events::DOUBLE_CLICKED), 0);
        EXPECT_FALSE(offerPanel->timerStarted);
        scene.match = match;
        scene.match->gameFinished = false;
        GameMatchHooks::gameController = [this] { return scene.controller.Handle(); };
    }
}

} // namespace
} // namespace match::test
