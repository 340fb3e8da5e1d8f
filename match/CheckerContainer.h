// One stack of checkers on the board, model and view at once: a point, a bar or a borne-off tray.
// It keeps its checkers from the bottom (index 0) to the top (the one that moves next), lays them
// out along the point with a slight perspective scale and a drawing order in which lower checkers
// overlap higher ones, shows a tray as a row of up to 15 slot sprites, lights itself as a drag
// source or drop target, and takes a checker from another stack at once or by a half-second flight.
// The lists change at once; only the picture follows later.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "match/CheckerOrganizer.h"
#include "match/Resident.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/world/PolygonCollider2D.h"
#include "platform/render/world/SpriteRenderer.h"

class BoardView;
class CheckerInfo;

class CheckerContainer {
public:
    static constexpr int MAX_TRAY_SLOTS = 15;
    // Flight of a moved checker, and its drawing order meanwhile (above every stack).
    static constexpr double SEIZE_SECONDS = 0.5;
    static constexpr int FLYING_ORDER = 200;
    static constexpr int BASE_ORDER = 15;
    // Checkers at the top edge of the board are drawn at 10/11 of the size of those at the bottom.
    static constexpr float PERSPECTIVE = -1.0f / 11.0f;

    // A point, from its scene object (children "tail", "head", "collider", "home-indicator").
    CheckerContainer(BoardView& gameController, int homeNumber, engine::SceneObject& point);
    // A bar (GRAVE) or a borne-off tray (TARGET) of the user or the opponent.
    enum class Side { Opponent, User };
    CheckerContainer(BoardView& gameController, Kestrune::Resident resident, Side side);
    CheckerContainer(const CheckerContainer&) = delete;
    CheckerContainer& operator=(const CheckerContainer&) = delete;

    // The user's bar and tray, and any stack whose bottom checker is the user's.
    bool IsUserHome() const;
    bool userHome() const { return IsUserHome(); }
    int CountCheckers() const { return static_cast<int>(checkers.size()); }
    bool IsEmpty() const { return checkers.empty(); }
    CheckerInfo* GetLastChecker() const { return checkers.empty() ? nullptr : checkers.back(); }
    // Points 13 to 24 and the user's bar run from the top of the screen downwards.
    bool isTopToBottom() const;

    // On shows the pick-up glow of a user's stack; off always clears it.
    void setDraggable(bool draggable);
    bool isDraggable() const { return draggable; }
    void setDragStarted();
    void HighlightDrop(bool highlight);
    bool IsDropHighlighted() const { return dropHighlighted; }

    CheckerInfo& CreateAndAddNewChecker(bool userChecker);
    void AddChecker(CheckerInfo& checker);
    // The checker, or the top one when none is given; nothing on an empty stack.
    void RemoveChecker(CheckerInfo* checker = nullptr);
    // Moves the checker from its stack to this one; afterAnimation runs once when it lands, or
    // when a newer move of the same checker cuts the flight short.
    void SeizeChecker(CheckerInfo& checker, bool animate, std::function<void()> afterAnimation = {});
    void Eat();
    void UndoEat();
    int FilledSlots() const;
    void NormalizeCheckers();
    // Puts the stack's checkers (a dragged one too) back in their places.
    void ResetChecker(CheckerInfo* checker = nullptr);

    std::string ToString() const;

    Kestrune::Resident resident = Kestrune::Resident::HOME;
    int homeNumber = 0;
    bool isUsersContainer = false;
    std::vector<CheckerInfo*> checkers;
    std::optional<CheckerOrganizer> checkerOrganizer;
    engine::Handle<engine::SceneObject> baseIndicator;
    engine::Handle<engine::SceneObject> headIndicator;
    engine::Handle<engine::SceneObject> indicator;
    engine::Handle<render::PolygonCollider2D> polygonCollider2D;
    render::Vec3 normalizedBase;
    render::Vec3 normalizedHead;
    std::vector<engine::Handle<render::SpriteRenderer>> checkerSprites;
    engine::Handle<engine::SceneObject> collider;

private:
    void MakeOrganizer();
    void LayOut();
    void Land(CheckerInfo& checker);
    render::Vec3 TrayLocation() const;

    BoardView& gameController;
    bool draggable = false;
    bool dropHighlighted = false;
};
