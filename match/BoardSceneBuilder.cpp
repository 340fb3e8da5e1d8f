// The board's objects, placed and dressed.
#include "match/BoardSceneBuilder.h"

#include <string>

#include "match/BoardCoord.h"
#include "match/BoardView.h"
#include "match/DiceRollAnimation.h"
#include "match/Dices.h"
#include "match/DropArea.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Resources.h"
#include "platform/render/world/BoxCollider2D.h"
#include "platform/render/world/PolygonCollider2D.h"
#include "platform/render/world/SpriteRenderer.h"
#include "platform/render/world/Transform.h"

namespace {

using B = BoardSceneBuilder;

// Builds the board as a tree of scene objects from a few sizes and stores the handles needed later
// in a BoardView. The edges derived here feed PointCentre, BarX and TrayX, and through them the
// points, bar and trays. Build makes the root and the table, loads the checker pictures so that
// the view can work out its bead size, and then calls the four part builders. CheckerContainer
// finds its objects by name, so the names and nesting here must match its lookups.
constexpr float FIELD_TOP = B::BOARD_HEIGHT * 0.5f - B::FRAME;
constexpr float LEFT_FIELD = -B::BOARD_WIDTH * 0.5f + B::FRAME;
constexpr float RIGHT_FIELD = LEFT_FIELD + 6 * B::POINT_WIDTH + B::BAR_WIDTH;
// With LEFT_FIELD at -5.18 and RIGHT_FIELD at -0.22 the tray starts at 4.28 and, 0.9 wide, ends at
// 5.18, just where the right frame begins. A change to one width must be made up in another to
// keep that fit.
constexpr float TRAY_LEFT = RIGHT_FIELD + 6 * B::POINT_WIDTH + B::TRAY_GAP;
constexpr float TRAY_HEIGHT = 6.0f;
// The bar holds its checkers away from the table's edges.
constexpr float BAR_HEIGHT = 11.0f;

// Positions are the board's own, not relative to the parent: a point's children repeat its x
// rather than pass 0.
engine::SceneObject& Object(const std::string& name, engine::SceneObject* parent, render::Vec3 position)
{
    engine::SceneObject& made = engine::SceneObject::Create(name, parent);
    render::Transform::Of(made).SetPosition(position);
    return made;
}

render::SpriteRenderer& Picture(
    engine::SceneObject& object, std::string_view art, render::Vec2 size, int order)
{
    auto& sprite = object.AddComponent<render::SpriteRenderer>();
    sprite.SetSprite(render::Resources::Shared().LoadSprite(art));
    sprite.SetSize(size);
    sprite.SetSortingOrder(order);
    return sprite;
}

// A collider used only as a measure: off, so it neither takes touches nor meets checkers.
void MeasuringBox(engine::SceneObject& object, render::Vec2 size)
{
    auto& box = object.AddComponent<render::BoxCollider2D>();
    box.SetSize(size);
    box.SetEnabled(false);
}

} // namespace

// Points n and 25 - n share a column, so 12 and 13 meet at the far left and 1 and 24 at the far
// right. The number must be 1 to 24; it is not checked.
render::Vec3 BoardSceneBuilder::PointCentre(int homeNumber)
{
    const bool top = homeNumber >= 13;
    const int column = top ? homeNumber - 13 : 12 - homeNumber;
    const float left = column < 6 ? LEFT_FIELD : RIGHT_FIELD;
    // Point 24 is column 11, the sixth of the right field: -0.22 + 5.5 * 0.72 = 3.74. Point 1 is
    // also column 11 and gets the same x.
    const float x = left + (static_cast<float>(column % 6) + 0.5f) * POINT_WIDTH;
    const float y = FIELD_TOP - POINT_LENGTH * 0.5f;
    return { x, top ? y : -y, 0.0f };
}

float BoardSceneBuilder::BarX()
{
    return LEFT_FIELD + 6 * POINT_WIDTH + BAR_WIDTH * 0.5f;
}

float BoardSceneBuilder::TrayX()
{
    return TRAY_LEFT + TRAY_WIDTH * 0.5f;
}

render::Camera& BoardSceneBuilder::CreateCamera()
{
    engine::SceneObject& camera = engine::SceneObject::Create("Main Camera");
    render::Transform::Of(camera);
    return camera.AddComponent<render::Camera>();
}

BoardView& BoardSceneBuilder::Build(engine::SceneObject* parent)
{
    engine::SceneObject& root = Object("BackgammonBoard", parent, {});
    BoardView& view = root.AddComponent<BoardView>();
    engine::SceneObject& board = Object("board", &root, {});
    view.board = board.GetHandle();
    view.boardSpriteRenderer
        = &Picture(board, "Images/board/table", { BOARD_WIDTH, BOARD_HEIGHT }, TABLE_ORDER);
    engine::SceneObject& size = Object("BoardSizeIndicator", &board, {});
    // 12.76 high, the field without its frame; NormalizeCheckers scales checkers by their height
    // within this box.
    MeasuringBox(size, { BOARD_WIDTH, FIELD_TOP * 2 });
    view.boardSizeIndicator = size.GetComponent<render::BoxCollider2D>();

    render::Resources& art = render::Resources::Shared();
    view.whiteCheckerImage = art.LoadSprite("Images/board/piece_white");
    view.blackCheckerImage = art.LoadSprite("Images/board/piece_black");
    view.whiteBeadEatenTop = art.LoadSprite("Images/board/piece_white_top");
    view.whiteBeadEatenBottom = art.LoadSprite("Images/board/piece_white_bottom");
    view.blackBeadEatenTop = art.LoadSprite("Images/board/piece_black_top");
    view.blackBeadEatenBottom = art.LoadSprite("Images/board/piece_black_bottom");
    // Reads whiteCheckerImage, so the pictures are loaded first. The stacks read beadSize in their
    // constructors, so it must be known before they are made.
    view.ComputeBeadSize();

    BuildPoints(view, board);
    BuildBar(board);
    BuildTrays(view, board);
    BuildDice(view, board);
    view.checkersHolder = Object("[[ Checkers ]]", &root, {}).GetHandle();
    return view;
}

void BoardSceneBuilder::BuildPoints(BoardView& view, engine::SceneObject& board)
{
    engine::SceneObject& homes = Object("Homes", &board, {});
    view.homesContainer = homes.GetHandle();
    // CreatePoints keeps this ascending order, which lets GetHomeByNumber find stack n at index n
    // - 1 without a search.
    for (int number = 1; number <= 24; ++number) {
        const render::Vec3 centre = PointCentre(number);
        const float edge = centre.y > 0 ? FIELD_TOP : -FIELD_TOP;
        const float inward = centre.y > 0 ? -1.0f : 1.0f;
        engine::SceneObject& point = Object("point " + std::to_string(number), &homes, centre);
        point.AddComponent<BoardCoord>(number);
        // A stack grows from tail to head: from 6.38 down to 1.08 in the top row, from -6.38 up to
        // -1.08 in the bottom row.
        Object("tail", &point, { centre.x, edge, 0 });
        Object("head", &point, { centre.x, edge + inward * POINT_LENGTH, 0 });
        // The drop area covers the half column from the edge to the middle of the table.
        engine::SceneObject& area = Object("collider", &point, { centre.x, edge * 0.5f, 0 });
        auto& polygon = area.AddComponent<render::PolygonCollider2D>();
        const float halfWidth = POINT_WIDTH * 0.5f;
        // The area is centred at half the edge, 3.19 in the top row, and reaches 3.19 either way,
        // so it spans 0 to 6.38. The corners are relative to that centre, so the same four serve
        // both rows.
        const float halfLength = FIELD_TOP * 0.5f;
        polygon.SetPoints({ { -halfWidth, -halfLength }, { halfWidth, -halfLength },
            { halfWidth, halfLength }, { -halfWidth, halfLength } });
        // Off until HighlightDrop turns it on together with the glow.
        polygon.SetEnabled(false);
        area.AddComponent<DropArea>(number, DropArea::Area::HOME);
        engine::SceneObject& glow = Object("home-indicator", &point, centre);
        Picture(glow, "Images/board/point_glow", { POINT_WIDTH, POINT_LENGTH }, GLOW_ORDER);
        // The art points up from the bottom edge; the top row's is turned over.
        if (centre.y > 0) {
            render::Transform::Of(glow).SetLocalRotation(180.0f);
        }
        glow.SetActive(false);
    }
}

// Both sides share this one box. CheckerContainer reads its bounds, -5.5 to 5.5, and starts the
// user's stack at the top and the opponent's at the bottom, each running to the middle.
void BoardSceneBuilder::BuildBar(engine::SceneObject& board)
{
    engine::SceneObject& bar = Object("DeadBeadPlaceIndicator", &board, { BarX(), 0, 0 });
    MeasuringBox(bar, { BAR_WIDTH, BAR_HEIGHT });
}

void BoardSceneBuilder::BuildTrays(BoardView& view, engine::SceneObject& board)
{
    engine::SceneObject& trays = Object("EatenPieces", &board, {});
    for (const bool user : { true, false }) {
        const float sign = user ? -1.0f : 1.0f;
        const float centreY = sign * (FIELD_TOP - TRAY_HEIGHT * 0.5f);
        engine::SceneObject& corner
            = Object(user ? "BottomRight" : "TopRight", &trays, { TrayX(), centreY, 0 });
        for (int slot = 1; slot <= CheckerContainer::MAX_TRAY_SLOTS; ++slot) {
            // Slots fill from the table's edge inwards.
            const float y = sign * (FIELD_TOP - 0.3f - static_cast<float>(slot - 1) * SLOT_STEP);
            engine::SceneObject& place = Object(std::to_string(slot), &corner, { TrayX(), y, 0 });
            place.AddComponent<render::SpriteRenderer>().SetSortingOrder(SLOT_ORDER);
            place.GetComponent<render::SpriteRenderer>()->SetSize({ 0.8f, 0.32f });
            // An active slot stands for a borne-off checker, so all start switched off; Eat gives
            // a slot its picture as it turns it on.
            place.SetActive(false);
        }
        engine::SceneObject& area = Object("collider", &corner, { TrayX(), centreY, 0 });
        area.AddComponent<render::BoxCollider2D>().SetSize({ TRAY_WIDTH, TRAY_HEIGHT });
        area.AddComponent<DropArea>(0, user ? DropArea::Area::EATEN_BOTTOM : DropArea::Area::EATEN_TOP);
        Picture(area, "Images/board/tray_glow", { TRAY_WIDTH, TRAY_HEIGHT }, GLOW_ORDER);
        // Here the whole object is switched, glow and collider together, whereas a point's glow
        // and collider are switched apart.
        area.SetActive(false);
        engine::SceneObject& landing
            = Object(user ? "UserEatensLocation" : "OpponentEatensLocation", &board, { TrayX(), centreY, 0 });
        (user ? view.userEatensLocationIndicator : view.opponentEatensLocationIndicator)
            = landing.GetHandle();
    }
}

void BoardSceneBuilder::BuildDice(BoardView& view, engine::SceneObject& board)
{
    engine::SceneObject& container = Object("Dices", &board, {});
    view.dicesContainer = container.GetHandle();
    for (const bool user : { false, true }) {
        // Each side's dice sit in the middle of its half of the table.
        const float x = user ? RIGHT_FIELD + 3 * POINT_WIDTH : LEFT_FIELD + 3 * POINT_WIDTH;
        engine::SceneObject& side = Object(user ? "UserDice" : "OpponentDice", &container, { x, 0, 0 });
        engine::SceneObject& dice = Object("Dice", &side, { x, 0, 0 });
        const auto die = [&](const char* name, float offset) -> engine::SceneObject& {
            // The shadow is a sibling of the die, not its child, so turning or moving the die does
            // not carry it along. The lookups below find it by this name.
            engine::SceneObject& shadow
                = Object(std::string(name) + "Shadow", &dice, { x + offset + 0.05f, -0.07f, 0 });
            Picture(shadow, "Images/board/dice_shadow", { DIE_SIZE * 1.1f, DIE_SIZE * 1.1f }, DICE_ORDER - 3);
            engine::SceneObject& made = Object(name, &dice, { x + offset, 0, 0 });
            Picture(Object("Body", &made, { x + offset, 0, 0 }), "Images/board/dice_1",
                { DIE_SIZE, DIE_SIZE }, DICE_ORDER);
            // From back to front: shadow 217, ring_two 218, ring_one 219, body 220, so the wider
            // ring shows around the narrower one.
            engine::SceneObject& one = Object("ring_one", &made, { x + offset, 0, 0 });
            Picture(one, "Images/board/dice_ring", { DIE_SIZE * 1.3f, DIE_SIZE * 1.3f }, DICE_ORDER - 1);
            engine::SceneObject& two = Object("ring_two", &made, { x + offset, 0, 0 });
            Picture(two, "Images/board/dice_ring", { DIE_SIZE * 1.55f, DIE_SIZE * 1.55f }, DICE_ORDER - 2);
            one.SetActive(false);
            two.SetActive(false);
            return made;
        };
        engine::SceneObject& primary = die("primary", 0.48f);
        engine::SceneObject& secondary = die("secondary", -0.48f);
        dice.AddComponent<DiceRollAnimation>();
        auto& dices = side.AddComponent<Dices>();
        dices.primaryDice = primary.GetHandle();
        dices.primaryShadow = dice.FindChild("primaryShadow");
        dices.secondaryDice = secondary.GetHandle();
        dices.secondaryShadow = dice.FindChild("secondaryShadow");
        dices.FindParts();
    }
}
