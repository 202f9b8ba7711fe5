// Projection of scene points and ray casts through screen points.
#include <gtest/gtest.h>

#include "platform/drawing.h"
#include "platform/headless/headless.h"
#include "platform/physics.h"
#include "platform/scene_view.h"

using namespace platform;

namespace {
// The reference is used after the local `cam` handle is gone, so it relies on the engine keeping
// the object alive.
SceneView& MakeView(Engine& e, Vec3 at, float size) {
    auto cam = e.CreateObject("camera");
    cam->SetPosition(at);
    auto& v = cam->AddComponent<SceneView>();
    v.orthographicSize = size;
    return v;
}
ObjectRef MakeBox(Engine& e, const std::string& name, Vec3 at, Vec3 size) {
    auto o = e.CreateObject(name);
    o->SetPosition(at);
    o->AddComponent<BoxCollider3D>().size = size;
    return o;
}
}  // namespace

TEST(SceneView, ProjectsAKnownPointToPixelsWithTheOriginBottomLeft) {
    Headless h;
    SceneView& v = MakeView(h.engine(), {1, 2, -10}, 5);  // 720 px for 10 units: 72 px per unit
    // The size of 5 is half the view's height. The point lies 2 units right of and 2 above the
    // camera, so it lands at 784, 504; z is the depth from -10 to 0.
    Vec3 s = v.WorldToScreenPoint({3, 4, 0});
    EXPECT_FLOAT_EQ(s.x, 640 + 2 * 72);
    EXPECT_FLOAT_EQ(s.y, 360 + 2 * 72);
    EXPECT_FLOAT_EQ(s.z, 10);
    Vec3 back = v.ScreenToWorldPoint({s.x, s.y, 0});
    EXPECT_FLOAT_EQ(back.x, 3);
    EXPECT_FLOAT_EQ(back.y, 4);
}

TEST(SceneView, RayCastFindsTheNearestEnabledColliderWithinReach) {
    Headless h;
    SceneView& v = MakeView(h.engine(), {0, 0, -10}, 5);
    // The far box is made first, so a cast that returned the first collider created would fail.
    // The front faces are 14.5 (far) and 9.5 (near) from the camera.
    auto far = MakeBox(h.engine(), "far", {0, 0, 5}, {2, 2, 1});
    auto near = MakeBox(h.engine(), "near", {0, 0, 0}, {2, 2, 1});
    near->tag = "Item";
    auto hit = v.Raycast({640, 360, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, near.get());
    EXPECT_EQ(hit->tag, "Item");

    near->GetComponent<BoxCollider3D>()->enabled = false;
    hit = v.Raycast({640, 360, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, far.get()) << "a switched-off collider is skipped";

    far->SetActive(false);
    EXPECT_FALSE(v.Raycast({640, 360, 0}, 100)) << "a hidden object is never hit";
    far->SetActive(true);
    // The near collider is still off, and the far box's face at 14.5 is out of reach of a ray 10
    // long.
    EXPECT_FALSE(v.Raycast({640, 360, 0}, 10)) << "beyond the ray's length";
    // The ray passes 1.5 units right of the centre, while the box reaches 1.
    EXPECT_FALSE(v.Raycast({640 + 72 * 1.5f, 360, 0}, 100)) << "beside the box";
}
