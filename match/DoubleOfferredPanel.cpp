// The received double's timer and texts.
#include "match/DoubleOfferredPanel.h"

#include "core/Events.h"
#include "core/Logger.h"
#include "core/TimestampResolver.h"
#include "match/CubePanelArt.h"
#include "match/DoubleState.h"
#include "match/GameControllerView.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/widgets/Button.h"

namespace {

// Builds the dialog for a received double or redouble and counts down the time to answer. Remote
// events start the countdown through StartTimer, Update shrinks the bar from the server clock, and
// a click, the game's result or the end of the match stops it. If time runs out, Update raises the
// accept event for the player. The same class serves both dialogs, and isRedoublePanel decides
// which remote events concern it. The cube state, read through the controller, supplies the texts
// and decides which redouble button is shown.
const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

// Used for logging only; an empty handle and a state outside the four cases both give "None".
std::string PopupStateName(const engine::Handle<ui::Popup>& popup)
{
    if (!popup) {
        return "None";
    }
    switch (popup->State()) {
    case ui::PopupState::Hidden:
        return "Hidden";
    case ui::PopupState::Showing:
        return "Showing";
    case ui::PopupState::Visible:
        return "Visible";
    case ui::PopupState::Hiding:
        return "Hiding";
    }
    return "None";
}

void SetActive(const engine::Handle<engine::SceneObject>& object, bool active)
{
    if (object) {
        object->SetActive(active);
    }
}

} // namespace

DoubleOfferredPanel::DoubleOfferredPanel(Kind kind)
    : EventHandlerComponent(true)
    , isRedoublePanel(kind == Kind::Redouble)
{
}

// Adds the panel to the popup's own object, which is why Wake can find the dialog there. The
// cube's texts are placeholders until WriteOffer fills them, and gameController is not set here.
DoubleOfferredPanel& DoubleOfferredPanel::Create(engine::SceneObject& parent, Kind kind)
{
    const bool redouble = kind == Kind::Redouble;
    ui::Popup& popup = CubePanelArt::Dialog(
        parent, redouble ? "redoubleRequestReceivedDialog" : "RespondDoublePanel", { 140, 620, 800, 680 });
    engine::SceneObject& object = popup.Object();
    auto& panel = object.AddComponent<DoubleOfferredPanel>(kind);
    CubePanelArt::Caption(
        object, "Title", { 40, 30, 720, 80 }, redouble ? "RedoubleOffered" : "DoubleOffered", 44);
    auto& size = ui::UiFactory::CreateLabel(object, "DoubleSizeText", { 40, 120, 720, 160 }, "2X", 120);
    size.Settings().bold = true;
    panel.DoubleSizeText = size;
    CubePanelArt::Caption(object, "StakeCaption", { 40, 290, 720, 50 }, "NewStake", 36);
    panel.NewBetText = ui::UiFactory::CreateLabel(object, "NewBetText", { 40, 340, 720, 70 }, "", 56);
    ui::UiFactory::CreateImage(object, "TimerTrack", { 60, 428, 680, 28 },
        ui::UiFactory::Sprite("Images/ui/slider_track"), ui::ImageType::Sliced);
    // Lies 4 units inside the track on every side: 672 by 20 within 680 by 28. The Filled type
    // lets SetFillAmount shorten the bar.
    auto& timer = ui::UiFactory::CreateImage(object, "Timer", { 64, 432, 672, 20 },
        ui::UiFactory::Sprite("Images/ui/white"), ui::ImageType::Filled);
    timer.SetColor(render::Color::Rgb(255, 170, 40));
    panel.Timer = timer;
    panel.AcceptButton = CubePanelArt::Button(
        object, "AcceptButton", { 40, 490, 230, 130 }, "AcceptDouble", "Images/ui/button")
                             .Object();
    panel.RedoubleButton = CubePanelArt::Button(
        object, "RedoubleButton", { 285, 490, 230, 130 }, "Redouble", "Images/ui/button_blue")
                               .Object();
    // Shares its rectangle with the active redouble button; ShowRedoubleButtons shows one of the
    // two and hides the other.
    auto& disabled = CubePanelArt::Button(
        object, "RedoubleButtonDisabled", { 285, 490, 230, 130 }, "Redouble", "Images/ui/button_grey");
    disabled.SetInteractable(false);
    panel.RedoubleButtonDisabled = disabled.Object();
    panel.ResignButton = CubePanelArt::Button(
        object, "ResignButton", { 530, 490, 230, 130 }, "Resign", "Images/ui/button_orange")
                             .Object();
    return panel;
}

void DoubleOfferredPanel::Wake()
{
    Logger::Log("DOP: awake: " + Object().Name() + ", Redouble? " + TrueFalse(isRedoublePanel));
    dialog = GetComponent<ui::Popup>();
}

void DoubleOfferredPanel::Start()
{
    // The redouble dialog leaves its buttons as built until the first DOUBLE_STATE_CHANGED.
    if (!isRedoublePanel) {
        ShowRedoubleButtons();
    }
}

// Without a controller or cube state the redouble counts as inactive, so the grey button shows.
bool DoubleOfferredPanel::ShowRedoubleButtons()
{
    const auto* controller = gameController.Get();
    const auto cube = controller != nullptr ? controller->GetDoubleState() : nullptr;
    const bool redouble = cube && cube->RedoubleIsActive();
    SetActive(RedoubleButton, redouble);
    SetActive(RedoubleButtonDisabled, !redouble);
    return redouble;
}

void DoubleOfferredPanel::WriteOffer()
{
    const auto* controller = gameController.Get();
    const auto cube = controller != nullptr ? controller->GetDoubleState() : nullptr;
    // Without a cube state the earlier texts stay. With a next multiplier of 4 the size reads
    // "4X".
    if (!cube) {
        return;
    }
    if (DoubleSizeText) {
        DoubleSizeText->SetText(std::to_string(cube->NextMultiplier) + "X");
    }
    if (NewBetText) {
        NewBetText->SetText(std::to_string(cube->GetNextBetPrice()));
    }
}

// Writes the current offer and opens a full answering period; a call while the timer runs starts
// the period again.
void DoubleOfferredPanel::StartTimer()
{
    Logger::Log("DOP: StartTimer");
    WriteOffer();
    if (Timer) {
        Timer->SetFillAmount(1.0F);
    }
    // The start is taken from the server clock, the same one Update reads, so the elapsed time
    // does not depend on frames or on the device's clock setting.
    offerReqestTime = TimestampResolver::GetServerCurrentTimestamp();
    TimerActive = true;
    Logger::Log("DOP: TimeRequested: " + std::to_string(offerReqestTime));
    Logger::Log("DOP: ServerTime: " + std::to_string(TimestampResolver::GetServerCurrentTimestamp()));
}

void DoubleOfferredPanel::StopTimer()
{
    Logger::Log("DOP: StopTimer");
    TimerActive = false;
}

void DoubleOfferredPanel::Update()
{
    if (!TimerActive) {
        return;
    }
    // An offer still open when the game has ended is no longer there to take.
    const auto match = GameMatchHooks::CurrentMatch();
    // Stops without raising the accept event, so a finished game does not get a late answer.
    if (!match || match->gameFinished) {
        StopTimer();
        return;
    }
    const std::int64_t elapsed = TimestampResolver::GetServerCurrentTimestamp() - offerReqestTime;
    // The timestamps are in milliseconds and RespondTime in seconds. The widening comes before the
    // multiplication, so the product is computed in 64 bits.
    const std::int64_t limit = std::int64_t{ RespondTime } * 1000;
    // The limit itself still belongs to the player. With a limit of 20000 and 5000 elapsed the bar
    // is at 0.75, and at 20000 it is empty; only a later frame accepts.
    if (elapsed <= limit) {
        if (Timer) {
            Timer->SetFillAmount(1.0F - static_cast<float>(elapsed) / static_cast<float>(limit));
        }
        return;
    }
    Logger::LogError(std::string("DOP: OfferUltimatorFinished. auto confirming the double!. IsRedouble? ")
        + TrueFalse(isRedoublePanel));
    // Running out of time counts as accepting, by the same event as a click on the accept button.
    Events::ariseHandlers<Events::DOUBLE_OFFER_ACCEPT_CLICKED>(this);
    if (dialog) {
        dialog->Hide();
    }
    // Clears TimerActive so that the next Update cannot accept a second time.
    StopTimer();
}

void DoubleOfferredPanel::handleEvent(EventSender, int eventId, const std::any&)
{
    switch (eventId) {
    case Events::RESIGN_CLICKED:
    case Events::DOUBLE_OFFER_ACCEPT_CLICKED:
    case Events::DOUBLE_OFFER_REJECT_CLICKED:
    case Events::DOUBLE_OFFER_REDOUBLE_CLICKED:
    case Events::GAME_RESULT:
        // Each of these events settles the offer or ends the game, so a countdown left running
        // would later accept by itself.
        StopTimer();
        break;
    case Events::DOUBLE_STATE_CHANGED: {
        // The buttons follow the cube at once, even while the dialog is open; only the texts below
        // are held back.
        const bool redouble = ShowRedoubleButtons();
        const auto* controller = gameController.Get();
        const auto cube = controller != nullptr ? controller->GetDoubleState() : nullptr;
        if (cube) {
            Logger::Log("DOP:NextDouble: " + std::to_string(cube->NextMultiplier));
            Logger::Log("DOP:RedoubleDB: " + std::to_string(cube->GetNextBetPrice()));
        }
        Logger::Log("DOP:Visibility: " + PopupStateName(dialog));
        Logger::Log(std::string("DOP:RedoubleActive?: ") + TrueFalse(redouble));
        // The texts of an offer the player is looking at stay as they were shown;
        // a cube change never starts the timer.
        if (!dialog || dialog->IsHidden() || dialog->State() == ui::PopupState::Showing) {
            // A dialog still opening takes the new values, while one that is fully visible or
            // closing keeps its texts.
            WriteOffer();
        }
        break;
    }
    default:
        break;
    }
}

// Splits the work between the two dialogs: an offer starts the plain panel's timer, and a response
// concerns the redouble panel, apart from stopping the plain one.
void DoubleOfferredPanel::handleRemoteEvent(EventSender, int eventId, const std::any& data)
{
    if (eventId == Events::O_DOUBLE_OFFERED) {
        if (!isRedoublePanel) {
            Logger::Log("DOP: O Double Offerred: ");
            StartTimer();
        }
    } else if (eventId == Events::O_DOUBLE_OFFER_RESPONSE) {
        Logger::Log(std::string("DOP:O_DOUBLE_RESPONSE:isRedouble? ") + TrueFalse(isRedoublePanel));
        if (!isRedoublePanel) {
            StopTimer();
            return;
        }
        const int answer = Events::DataOf<Events::O_DOUBLE_OFFER_RESPONSE>(data);
        Logger::Log("DOP:DoubleResponse: " + std::to_string(answer));
        // Only answer 2 starts the redouble countdown; any other answer stops it.
        if (answer == 2) {
            StartTimer();
        } else {
            StopTimer();
        }
    }
}
