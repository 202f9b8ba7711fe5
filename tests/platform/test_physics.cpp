// Bodies fall onto static boxes; a hidden floor lets them through.
#include <gtest/gtest.h>

#include "platform/drawing.h"
#include "platform/headless/headless.h"
#include "platform/physics.h"

using namespace platform;

// The body starts with its underside at 4.5, four units above the floor's top, so the first two
// seconds cover both the fall and the settling.
TEST(Physics, ABodyRestsOnAFloorAndFallsThroughWhenTheFloorIsHidden) {
    Headless h;
    auto floor = h->CreateObject("floor");
    floor->SetPosition({0, 0, 0});
    floor->AddComponent<BoxCollider2D>().size = {10, 1};
    auto body = h->CreateObject("symbol");
    body->SetPosition({0, 5, 0});
    auto& rb = body->AddComponent<RigidBody2D>();
    rb.gravityScale = 15;
    rb.freezeRotation = true;
    body->AddComponent<BoxCollider2D>().size = {1, 1};
    h.StepSeconds(2);
    EXPECT_NEAR(body->Position().y, 1.0, 0.05)
        << "resting on the floor's top (0.5) plus half its height";
    EXPECT_NEAR(rb.Velocity().y, 0, 0.05);
    floor->SetActive(false);
    // Falling from rest at 1.0 past -2 in half a second takes an acceleration above 24. At -2 its
    // top is at -1.5, clear below the floor's underside at -0.5.
    h.StepSeconds(0.5);
    EXPECT_LT(body->Position().y, -2) << "a hidden floor's collider has left the world";
}
