// Stack creation, the checker factory and the lookups.
#include "match/BoardView.h"

#include <stdexcept>

#include "match/Board.h"
#include "match/BoardCoord.h"
#include "match/CheckerInfo.h"
#include "match/DragHandler.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "platform/render/world/BoxCollider2D.h"

// Creates the stacks from the board's objects, fills them with checkers from a position, and finds
// a stack by number or side. The view owns the stacks, and each stack calls back into it for new
// checkers, pictures and sizes. CreateTrays and CreatePoints must run before checkers are placed.
// GetHomeByNumber returns null for a bad number, while the bar and tray lookups return references
// and so need their stacks made.
CheckerContainer* BoardView::GetHomeByNumber(int number) const
{
    if (number < 1 || number > 24) {
        return nullptr;
    }
    // With the points made in number order, stack n is at index n - 1. The number found there is
    // checked, and a board in another order falls through to the search below.
    if (static_cast<std::size_t>(number) <= homeContainers.size()
        && homeContainers[static_cast<std::size_t>(number - 1)]->homeNumber == number) {
        return homeContainers[static_cast<std::size_t>(number - 1)].get();
    }
    for (const auto& home : homeContainers) {
        if (home->homeNumber == number) {
            return home.get();
        }
    }
    return nullptr;
}

CheckerContainer& BoardView::GetDeadCheckerContainer(bool userChecker) const
{
    return userChecker ? *usersDeadCheckerContainer : *opponentDeadCheckersContainer;
}

CheckerContainer& BoardView::GetOffCheckerContainer(bool userChecker) const
{
    return userChecker ? *userOffCheckersContainer : *opponentOffCheckersContainer;
}

bool BoardView::isUserWhiteChecker() const
{
    const std::shared_ptr<GameMatch> current = match != nullptr ? match : GameMatchHooks::CurrentMatch();
    return current == nullptr || current->isHost;
}

CheckerInfo& BoardView::InstantiateChecker(bool userChecker)
{
    engine::SceneObject& checker
        = engine::SceneObject::Create("checker " + std::to_string(++checkerCount), checkersHolder.Get());
    render::Transform::Of(checker);
    // White goes to the user who plays white, and also when both values are false: the opponent of
    // a user who plays black.
    const bool white = userChecker == isUserWhiteChecker();
    auto& sprite = checker.AddComponent<render::SpriteRenderer>();
    sprite.SetSprite(white ? whiteCheckerImage : blackCheckerImage);
    sprite.SetSortingOrder(CheckerContainer::BASE_ORDER);
    checker.AddComponent<render::BoxCollider2D>().SetSize(sprite.Size());
    auto& info = checker.AddComponent<CheckerInfo>();
    info.isUserChecker = userChecker;
    checker.AddComponent<DragHandler>();
    return info;
}

// The result is stored, so a new checkersScale counts only after another call. With a shadow share
// of 0.1 and a scale of 1, a bead is 0.9 of the sprite each way.
void BoardView::ComputeBeadSize()
{
    const render::Vec2 sprite = whiteCheckerImage.Size() * (1.0f / render::SpriteRenderer::PIXELS_PER_UNIT);
    beadSize = sprite * ((1.0f - beadShadowAmountPercent) * checkersScale);
}

void BoardView::CreateTrays()
{
    using Side = CheckerContainer::Side;
    usersDeadCheckerContainer
        = std::make_unique<CheckerContainer>(*this, Kestrune::Resident::GRAVE, Side::User);
    userOffCheckersContainer
        = std::make_unique<CheckerContainer>(*this, Kestrune::Resident::TARGET, Side::User);
    opponentDeadCheckersContainer
        = std::make_unique<CheckerContainer>(*this, Kestrune::Resident::GRAVE, Side::Opponent);
    opponentOffCheckersContainer
        = std::make_unique<CheckerContainer>(*this, Kestrune::Resident::TARGET, Side::Opponent);
}

void BoardView::CreatePoints()
{
    // Drops the former stacks, so this belongs before checkers are placed. Without a holder the
    // view is left with no points.
    homeContainers.clear();
    engine::SceneObject* const holder = homesContainer.Get();
    if (holder == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < holder->ChildCount(); ++i) {
        engine::SceneObject& point = holder->GetChild(i);
        if (const auto* coord = point.GetComponent<BoardCoord>()) {
            homeContainers.push_back(std::make_unique<CheckerContainer>(*this, coord->homeNumber, point));
        }
    }
}

void BoardView::PlaceCheckers(const match::Board& position)
{
    // Checked for the whole board before a checker is made, so a refused position leaves the scene
    // as it was.
    for (int point = 1; point < match::Board::BAR; ++point) {
        if (position.checkers[0][static_cast<std::size_t>(point)] > 0
            && position.checkers[1][static_cast<std::size_t>(match::Board::BAR - point)] > 0) {
            throw std::invalid_argument("BoardView: both sides on point " + std::to_string(point));
        }
    }
    for (int player : { match::Board::PLAYER_USER, match::Board::PLAYER_OPPONENT }) {
        const bool user = player == match::Board::PLAYER_USER;
        const match::Board::Counts& counts = position.checkers[static_cast<std::size_t>(player)];
        for (int index = 1; index < match::Board::BAR; ++index) {
            // The opponent counts from the other side: its point 6 is the user's 19. Checkers for
            // a point that has no stack are passed over.
            CheckerContainer* const point = GetHomeByNumber(user ? index : 25 - index);
            for (int n = 0; point != nullptr && n < counts[static_cast<std::size_t>(index)]; ++n) {
                point->CreateAndAddNewChecker(user);
            }
        }
        for (int n = 0; n < counts[match::Board::BAR]; ++n) {
            GetDeadCheckerContainer(user).CreateAndAddNewChecker(user);
        }
        for (int n = 0; n < counts[match::Board::BEAR_OFF]; ++n) {
            GetOffCheckerContainer(user).CreateAndAddNewChecker(user);
        }
    }
}

void BoardView::ClearCheckers()
{
    for (CheckerContainer* stack : AllContainers()) {
        // RemoveChecker shortens the list, which ends the loop. It may use the checker's
        // transform, so Destroy comes last.
        while (!stack->IsEmpty()) {
            CheckerInfo* const checker = stack->GetLastChecker();
            checker->StopTween();
            stack->RemoveChecker(checker);
            checker->Object().Destroy();
        }
    }
}

// The pointers are borrowed: they last only until the stacks are made again or the view goes.
// Trays not yet made are left out.
std::vector<CheckerContainer*> BoardView::AllContainers() const
{
    std::vector<CheckerContainer*> all;
    for (const auto& home : homeContainers) {
        all.push_back(home.get());
    }
    for (const auto* tray : { &usersDeadCheckerContainer, &opponentDeadCheckersContainer,
             &userOffCheckersContainer, &opponentOffCheckersContainer }) {
        if (*tray) {
            all.push_back(tray->get());
        }
    }
    return all;
}

std::string BoardView::ToString() const
{
    return "BoardView(" + std::to_string(homeContainers.size()) + " points)";
}

void BoardView::OnDestroy()
{
    // The checkers go with the scene; nothing may reach them through the stacks afterwards.
    for (CheckerContainer* stack : AllContainers()) {
        // The lists are emptied directly, because RemoveChecker would lay the points and bars out
        // again while the scene is going.
        for (CheckerInfo* checker : stack->checkers) {
            checker->parent = nullptr;
        }
        stack->checkers.clear();
    }
}
