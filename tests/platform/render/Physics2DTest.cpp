// Overlap reports of a dragged collider against drop targets, point queries,
// and the exit a disabled target gives.
#include "platform/render/world/Physics2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/TestDriver.h"
#include "platform/render/world/BoxCollider2D.h"
#include "platform/render/world/PolygonCollider2D.h"
#include "platform/render/world/Transform.h"

namespace render {
namespace {

// Sits on either side of an overlap and logs the name of the other object, so one log shows both
// the order of the reports and whom they were about.
class Overlaps : public engine::Component, public TriggerListener {
public:
    std::vector<std::string> log;
    void OnTriggerEnter2D(Collider2D& other) override { log.push_back("enter " + other.Object().Name()); }
    void OnTriggerExit2D(Collider2D& other) override { log.push_back("exit " + other.Object().Name()); }
};

engine::SceneObject& Point(const char* name, float x)
{
    engine::SceneObject& object = engine::SceneObject::Create(name);
    Transform::Of(object).SetPosition({ x, 0, 0 });
    // A board point: a triangle 1 wide and 4 high.
    object.AddComponent<PolygonCollider2D>().SetPoints({ { -0.5f, 0 }, { 0, 4 }, { 0.5f, 0 } });
    return object;
}

TEST(Physics2DTest, DraggedColliderReportsEnterAndExitToBothSides)
{
    engine::TestDriver driver;
    // Declared after the driver, so it is destroyed before it.
    Physics2D physics;
    engine::SceneObject& a = Point("point_1", 0);
    engine::SceneObject& b = Point("point_2", 2);
    // Only point_1 gets a listener; what happens at point_2 shows up in the checker's log alone.
    Overlaps& pointSide = a.AddComponent<Overlaps>();
    engine::SceneObject& checker = engine::SceneObject::Create("checker");
    auto& box = checker.AddComponent<BoxCollider2D>();
    box.SetSize({ 0.6f, 0.6f });
    // Only the dragged box is set to report overlaps. The points are not, and point_1 still hears
    // its enter and exit.
    box.SetReportsOverlaps(true);
    Overlaps& dragged = checker.AddComponent<Overlaps>();
    Transform& at = Transform::Of(checker);

    // The box reaches 0.3 down from 3.9 to 3.6, where the triangle is still 0.05 wide on either
    // side of its middle, so the shapes overlap.
    at.SetPosition({ 0, 3.9f, 0 }); // the box's lower edge touches the tip's sides
    physics.Step();
    // The box now starts at x = 0.15, beyond the 0.05 of the triangle at that height but within
    // the 0.5 its bounding box reaches. A test of bounds alone would miss this exit.
    at.SetPosition({ 0.45f, 3.9f, 0 }); // beside the narrow tip: no overlap by shape, though the boxes touch
    physics.Step();
    at.SetPosition({ 2, 1, 0 });
    physics.Step();
    // A second step without movement must not repeat the enter; the expected log holds just one
    // for point_2.
    physics.Step();
    // Nothing moves here, so the exit has to come from the collider being switched off.
    b.GetComponent<PolygonCollider2D>()->SetEnabled(false);
    physics.Step();
    EXPECT_EQ(dragged.log,
        (std::vector<std::string>{ "enter point_1", "exit point_1", "enter point_2", "exit point_2" }));
    EXPECT_EQ(pointSide.log, (std::vector<std::string>{ "enter checker", "exit checker" }));
    // Checks that the pair with the disabled collider is not kept as an open overlap.
    EXPECT_EQ(physics.OverlapCount(), 0u);
}

TEST(Physics2DTest, PointQueriesFollowScaleAndShape)
{
    engine::TestDriver driver;
    engine::SceneObject& board = engine::SceneObject::Create("board");
    Transform::Of(board).SetUniformScale(0.5f);
    engine::SceneObject& point = engine::SceneObject::Create("point", &board);
    // Local x 4 under a parent scaled by 0.5 is world x 2, and the triangle shrinks to 0.5 wide
    // and 2 high.
    Transform::Of(point).SetLocalPosition({ 4, 0, 0 });
    // The corners run the opposite way round from those in Point, so both windings are exercised.
    point.AddComponent<PolygonCollider2D>().SetPoints({ { -0.5f, 0 }, { 0.5f, 0 }, { 0, 4 } });
    EXPECT_EQ(Physics2D::OverlapPointAll({ 2, 1 }).size(), 1u);
    // This is where the point would stand if the parent's scale were ignored.
    EXPECT_TRUE(Physics2D::OverlapPointAll({ 4, 1 }).empty());
    // At height 1.9 the triangle reaches 0.0125 to either side of x = 2, while its bounds reach
    // 0.25. The point lies inside the bounds and outside the shape.
    EXPECT_TRUE(Physics2D::OverlapPointAll({ 2.2f, 1.9f }).empty()); // outside the narrowing triangle
    const Rect bounds = point.GetComponent<PolygonCollider2D>()->Bounds();
    EXPECT_FLOAT_EQ(bounds.w, 0.5f);
    EXPECT_FLOAT_EQ(bounds.h, 2.0f);
}

} // namespace
} // namespace render
