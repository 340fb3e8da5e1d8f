// Stacks: construction from the board's objects, layout, highlights, tray slots and flights.
#include "match/CheckerContainer.h"

#include <algorithm>
#include <cmath>

#include "core/Logger.h"
#include "match/BoardView.h"
#include "match/CheckerInfo.h"
#include "match/CheckerState.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "platform/render/world/BoxCollider2D.h"
#include "platform/ui/UiSystem.h"

namespace {

// Keeps the checkers of one point, bar or tray in a list and makes the scene agree with it. Points
// and bars place their checkers through checkerOrganizer, between a base and a head, and LayOut
// follows each change of their list. Trays have no organizer: they hide the checker and light a
// slot picture in its place. SeizeChecker moves a checker between stacks, changing both lists at
// once while a tween carries only the picture. The board's objects are found by name, and one that
// is not found leaves an empty handle.
engine::SceneObject* Child(const engine::SceneObject* parent, std::string_view name)
{
    return parent != nullptr ? parent->FindChild(name) : nullptr;
}

render::Vec3 PositionOf(engine::SceneObject* object)
{
    return object != nullptr ? render::Transform::Of(*object).Position() : render::Vec3{};
}

void SetVisible(const engine::Handle<engine::SceneObject>& object, bool visible)
{
    if (engine::SceneObject* shown = object.Get()) {
        shown->SetActive(visible);
    }
}

void SetAlpha(CheckerInfo& checker, float alpha)
{
    if (render::SpriteRenderer* sprite = checker.Sprite()) {
        sprite->SetColor(render::colors::WHITE.WithAlpha(alpha));
    }
}

} // namespace

CheckerContainer::CheckerContainer(BoardView& gameController, int homeNumber, engine::SceneObject& point)
    : resident(Kestrune::Resident::HOME)
    , homeNumber(homeNumber)
    , gameController(gameController)
{
    baseIndicator = Child(&point, "tail");
    headIndicator = Child(&point, "head");
    indicator = Child(&point, "home-indicator");
    if (engine::SceneObject* area = Child(&point, "collider")) {
        polygonCollider2D = area->GetComponent<render::PolygonCollider2D>();
    }
    normalizedBase = PositionOf(baseIndicator.Get());
    normalizedHead = PositionOf(headIndicator.Get());
    if (isTopToBottom()) {
        // Moves the head further in by the shadow's share of a bead: at a share of 0.1 and beads
        // 0.7 high, 1.08 becomes 1.01.
        normalizedHead.y -= gameController.beadShadowAmountPercent * gameController.beadSize.y;
    }
    MakeOrganizer();
}

CheckerContainer::CheckerContainer(BoardView& gameController, Kestrune::Resident resident, Side side)
    : resident(resident)
    , isUsersContainer(side == Side::User)
    , gameController(gameController)
{
    engine::SceneObject* const board = gameController.board.Get();
    if (resident == Kestrune::Resident::GRAVE) {
        engine::SceneObject* const place = Child(board, "DeadBeadPlaceIndicator");
        const auto* box = place != nullptr ? place->GetComponent<render::BoxCollider2D>() : nullptr;
        const render::Rect bounds = box != nullptr ? box->Bounds() : render::Rect{};
        const float centreY = bounds.y + bounds.h * 0.5f;
        const float centreX = bounds.x + bounds.w * 0.5f;
        // For a box from -5.5 to 5.5 the user's stack runs from 5.5 down to 0 and the opponent's
        // from -5.5 up to 0.
        normalizedBase = { centreX, isUsersContainer ? bounds.y + bounds.h : bounds.y, 0.0f };
        normalizedHead = { centreX, centreY, 0.0f };
        MakeOrganizer();
        return;
    }
    engine::SceneObject* const corner
        = Child(Child(board, "EatenPieces"), isUsersContainer ? "BottomRight" : "TopRight");
    for (int slot = 1; slot <= MAX_TRAY_SLOTS; ++slot) {
        engine::SceneObject* const place = Child(corner, std::to_string(slot));
        checkerSprites.emplace_back(
            place != nullptr ? place->GetComponent<render::SpriteRenderer>() : nullptr);
    }
    collider = Child(corner, "collider");
}

void CheckerContainer::MakeOrganizer()
{
    checkerOrganizer.emplace(normalizedBase, normalizedHead);
    // Reports checkers in flight as held, so that laying the stack out does not pull them off the
    // path their tween sets.
    checkerOrganizer->SetHeldInPlace([](const render::Transform& checker) {
        const auto* info = checker.GetComponent<CheckerInfo>();
        return info != nullptr && info->IsFlying();
    });
    // beadSize already lacks the shadow's share, and it is taken off again here: with 0.1 and a
    // scale of 1, the organizer gets 0.81 of the sprite's height.
    checkerOrganizer->OverrideSize(
        gameController.beadSize.y * (1.0f - gameController.beadShadowAmountPercent));
}

// A point belongs to the side of its first checker, and an empty one is not the user's. The user's
// bar and tray are, even when empty, which is why setDraggable asks IsEmpty as well.
bool CheckerContainer::IsUserHome() const
{
    return isUsersContainer || (!checkers.empty() && checkers.front()->isUserChecker);
}

// True where the base is at the top: points 13 to 24 and the user's bar. The drawing order depends
// on it.
bool CheckerContainer::isTopToBottom() const
{
    return (resident == Kestrune::Resident::HOME && homeNumber >= 13)
        || (resident == Kestrune::Resident::GRAVE && isUsersContainer);
}

void CheckerContainer::setDraggable(bool isDraggable)
{
    // Switching off always clears, so a point the user left never stays pickable.
    if (isDraggable && (!IsUserHome() || IsEmpty())) {
        return;
    }
    draggable = isDraggable;
    SetVisible(indicator, isDraggable);
}

void CheckerContainer::setDragStarted()
{
    SetVisible(indicator, false);
}

// A point answers with its glow and polygon, a tray with its area object; the handles a stack
// lacks are empty and do nothing. The glow is shared with setDraggable, so clearing a drop
// highlight also clears the pick-up mark.
void CheckerContainer::HighlightDrop(bool highlight)
{
    dropHighlighted = highlight;
    SetVisible(indicator, highlight);
    if (render::PolygonCollider2D* area = polygonCollider2D.Get()) {
        area->SetEnabled(highlight);
    }
    SetVisible(collider, highlight);
}

CheckerInfo& CheckerContainer::CreateAndAddNewChecker(bool userChecker)
{
    CheckerInfo& checker = gameController.InstantiateChecker(userChecker);
    checkers.push_back(&checker);
    checker.parent = this;
    checker.isUserChecker = userChecker;
    const std::string count = std::to_string(checkers.size());
    switch (resident) {
    case Kestrune::Resident::HOME:
        checker.homeNumber = homeNumber;
        checker.Object().SetName("Home #" + std::to_string(homeNumber) + ", checker #" + count);
        break;
    case Kestrune::Resident::GRAVE:
        checker.homeNumber = 0;
        checker.Object().SetName("Grave checker #" + count);
        break;
    // The checker itself waits unseen at the landing place while a slot picture stands for it. The
    // case returns early because a tray has no organizer to add it to.
    case Kestrune::Resident::TARGET:
        checker.Object().SetName("Off checker #" + count);
        checker.GetTransform().SetPosition(TrayLocation());
        SetAlpha(checker, 0.0f);
        Eat();
        return checker;
    }
    checkerOrganizer->Add(checker.GetTransform());
    LayOut();
    return checker;
}

// Does not take the checker out of its former stack. The caller does that first, as SeizeChecker
// does, or it would be listed twice.
void CheckerContainer::AddChecker(CheckerInfo& checker)
{
    if (resident == Kestrune::Resident::TARGET) {
        checkers.push_back(&checker);
        checker.parent = this;
        checker.GetTransform().SetPosition(TrayLocation());
        Eat();
        return;
    }
    const std::string before = std::to_string(checkers.size());
    checker.homeNumber = resident == Kestrune::Resident::HOME ? homeNumber : 0;
    checker.Object().SetName(resident == Kestrune::Resident::GRAVE
            ? "Grave checker #" + before
            : "Home #" + std::to_string(homeNumber) + ", checker #" + before);
    checkers.push_back(&checker);
    checker.parent = this;
    checkerOrganizer->Add(checker.GetTransform());
    LayOut();
}

// Null means the last checker, and one that is not in this stack is left alone. The checker's
// parent still points here afterwards, until AddChecker sets the new one.
void CheckerContainer::RemoveChecker(CheckerInfo* checker)
{
    if (checker == nullptr) {
        checker = GetLastChecker();
    }
    const auto found = std::find(checkers.begin(), checkers.end(), checker);
    if (checker == nullptr || found == checkers.end()) {
        return;
    }
    checkers.erase(found);
    if (resident == Kestrune::Resident::TARGET) {
        UndoEat();
        return;
    }
    checkerOrganizer->Remove(checker->GetTransform());
    LayOut();
}

// Takes a checker over from its present stack, if it has one. Both lists are already changed when
// this returns, even with animation; only the picture lags behind.
void CheckerContainer::SeizeChecker(CheckerInfo& checker, bool animate, std::function<void()> afterAnimation)
{
    if (checker.currentTween) {
        // Moved out before the kill, so the checker no longer holds the old tween while that
        // tween's kill callback runs.
        const ui::TweenPtr interrupted = std::move(checker.currentTween);
        interrupted->Kill(ui::Completion::Skip);
    }
    CheckerContainer* const from = checker.parent;
    const bool toTray = resident == Kestrune::Resident::TARGET;
    if (!animate) {
        if (from != nullptr) {
            from->RemoveChecker(&checker);
        }
        AddChecker(checker);
        if (afterAnimation) {
            afterAnimation();
        }
        SetAlpha(checker, toTray ? 0.0f : 1.0f);
        return;
    }
    if (from != nullptr) {
        Logger::Log("ParentCheckersCount: " + std::to_string(from->CountCheckers()));
        from->RemoveChecker(&checker);
        Logger::Log("ParentCheckersCountAfterRemove: " + std::to_string(from->CountCheckers()));
    }
    render::Transform& transform = checker.GetTransform();
    // The checker is really put into its new place to learn where it ends, then set back to where
    // it started; the tween moves between the two states.
    const CheckerState start = CheckerState::Of(transform);
    AddChecker(checker);
    const CheckerState end = CheckerState::Of(transform);
    start.ApplyTo(transform);
    render::SpriteRenderer* const sprite = checker.Sprite();
    // Read after AddChecker, so on a point or bar it is the order in the new stack, given back on
    // landing.
    const int order = sprite != nullptr ? sprite->SortingOrder() : 0;
    if (sprite != nullptr) {
        sprite->SetSortingOrder(FLYING_ORDER);
    }
    // A checker coming out of a tray was transparent.
    SetAlpha(checker, 1.0f);

    // The flight's callbacks may outlive the scene (tweens belong to the UI): they act only while
    // the checker and the board still exist.
    const engine::Handle<CheckerInfo> flying(checker);
    const engine::Handle<BoardView> view(gameController);
    auto landed = std::make_shared<std::function<void()>>(std::move(afterAnimation));
    ui::TweenPtr tween
        = ui::UiSystem::Instance().GetTweens().Float(0.0f, 1.0f, SEIZE_SECONDS, [=](float value) {
              if (CheckerInfo* moving = flying.Get()) {
                  CheckerState::Between(start, end, std::clamp(value, 0.0f, 1.0f))
                      .ApplyTo(moving->GetTransform());
              }
          });
    tween->SetEase(ui::Ease::OutQuad).SetTarget(&checker);
    // The stack belongs to the view, so its members are used only once the view is known to be
    // alive. currentTween is cleared before Land, whose layout passes over flying checkers.
    tween->OnComplete([this, flying, view, landed, order, toTray] {
        CheckerInfo* moving = flying.Get();
        if (moving == nullptr || !view) {
            return;
        }
        moving->currentTween.reset();
        if (render::SpriteRenderer* drawn = moving->Sprite()) {
            drawn->SetSortingOrder(order);
        }
        Land(*moving);
        if (*landed) {
            (*landed)();
        }
        // AddChecker lit the slot at take-off; the flying checker vanishes only on arrival.
        if (toTray) {
            SetAlpha(*moving, 0.0f);
        }
    });
    // A flight cut short still calls back, so that whatever waits for it can go on, but it does
    // not land.
    tween->OnKill([view, landed] {
        if (view && *landed) {
            (*landed)();
        }
    });
    checker.currentTween = std::move(tween);
}

void CheckerContainer::Land(CheckerInfo& checker)
{
    // The stack may have changed while the checker flew; it ends exactly where the model puts it.
    if (checker.parent == this && resident != Kestrune::Resident::TARGET) {
        LayOut();
    }
}

void CheckerContainer::Eat()
{
    const std::shared_ptr<GameMatch> match = GameMatchHooks::LiveMatch();
    // The slot's colour depends on the match. Without a live one no slot is lit, though the
    // checker stays in the list.
    if (match == nullptr) {
        const std::shared_ptr<GameMatch> current = GameMatchHooks::CurrentMatch();
        Logger::LogInconsistency("CanNot eat checker. gc: " + gameController.ToString()
            + ", match: " + (current != nullptr ? current->ToString() : std::string("null")));
        return;
    }
    // The user's tray is white on the host, and the opponent's is white on a guest, where both
    // values are false.
    const bool white = isUsersContainer == match->isHost;
    const render::Sprite& slot = isUsersContainer
        ? (white ? gameController.whiteBeadEatenBottom : gameController.blackBeadEatenBottom)
        : (white ? gameController.whiteBeadEatenTop : gameController.blackBeadEatenTop);
    for (const auto& sprite : checkerSprites) {
        if (render::SpriteRenderer* shown = sprite.Get();
            shown != nullptr && !shown->Object().IsActiveSelf()) {
            shown->SetSprite(slot);
            shown->Object().SetActive(true);
            return;
        }
    }
}

void CheckerContainer::UndoEat()
{
    // Searched from the end, as Eat fills from the start, so the lit slots stay one unbroken run.
    for (auto slot = checkerSprites.rbegin(); slot != checkerSprites.rend(); ++slot) {
        if (render::SpriteRenderer* shown = slot->Get(); shown != nullptr && shown->Object().IsActiveSelf()) {
            shown->ClearSprite();
            shown->Object().SetActive(false);
            return;
        }
    }
}

// Counts lit pictures, not the list; the two differ after an Eat without a live match.
int CheckerContainer::FilledSlots() const
{
    return static_cast<int>(std::count_if(checkerSprites.begin(), checkerSprites.end(),
        [](const auto& slot) { return slot && slot->Object().IsActiveSelf(); }));
}

void CheckerContainer::NormalizeCheckers()
{
    const render::BoxCollider2D* const size = gameController.boardSizeIndicator.Get();
    if (!gameController.boardSpriteRenderer || size == nullptr || resident == Kestrune::Resident::TARGET) {
        return;
    }
    const render::Rect bounds = size->Bounds();
    const float height = bounds.h;
    const float top = bounds.y + height;
    const float shadow = gameController.beadShadowAmountPercent;
    const bool downwards = isTopToBottom();
    for (std::size_t i = 0; i < checkers.size(); ++i) {
        CheckerInfo& checker = *checkers[i];
        if (checker.IsFlying()) {
            continue;
        }
        if (render::SpriteRenderer* sprite = checker.Sprite()) {
            const int index = static_cast<int>(i);
            // Either way the checker lower on the table is drawn in front: the fifth gets
            // BASE_ORDER + 4 in a hanging stack and BASE_ORDER - 4 in a standing one.
            sprite->SetSortingOrder(downwards ? BASE_ORDER + index : BASE_ORDER - index);
        }
        render::Transform& transform = checker.GetTransform();
        // d is 0 at the top and 1 at the bottom. At y = 3.19 in a field from -6.38 to 6.38, d =
        // 3.19 / 12.76 = 0.25 and s = 1 + 0.75 * PERSPECTIVE. A field with no height counts as the
        // bottom, which avoids dividing by zero.
        const float d = height > 0.0f ? std::abs(top - transform.Position().y) / height : 1.0f;
        const float s = 1.0f + (1.0f - d) * PERSPECTIVE;
        const float scale = s - s * shadow;
        transform.SetLocalScale({ scale, scale, transform.LocalScale().z });
    }
}

void CheckerContainer::LayOut()
{
    if (!checkerOrganizer) {
        return;
    }
    // Placed, scaled by where they now stand, then placed again with those sizes.
    checkerOrganizer->Reorder();
    NormalizeCheckers();
    checkerOrganizer->Reorder();
}

// The argument is not used: places follow from the list, so laying out the whole stack puts a
// strayed checker back.
void CheckerContainer::ResetChecker(CheckerInfo*)
{
    LayOut();
}

render::Vec3 CheckerContainer::TrayLocation() const
{
    return PositionOf(isUsersContainer ? gameController.userEatensLocationIndicator.Get()
                                       : gameController.opponentEatensLocationIndicator.Get());
}

std::string CheckerContainer::ToString() const
{
    // Indexed by the enum's value, so the order must follow Kestrune::Resident, and a new kind
    // needs a name here.
    static constexpr const char* KINDS[] = { "HOME", "GRAVE", "TARGET" };
    return std::string(KINDS[static_cast<int>(resident)]) + (isUsersContainer ? " user" : "") + " #"
        + std::to_string(homeNumber) + " (" + std::to_string(checkers.size()) + ")";
}
