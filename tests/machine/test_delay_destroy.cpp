// Timed self-removal of objects and of copies made from a template.
#include <gtest/gtest.h>

#include "machine/delay_destroy.h"
#include "platform/headless/headless.h"

namespace {

using common::DelayDestroy;
using platform::ObjectRef;

// The two steps bracket the delay of 2 at 1.95 and 2.05 seconds. A reference turns false once its
// object is gone; the child has no timer of its own and goes with its parent.
TEST(DelayDestroy, RemovesItsObjectWithItsChildrenWhenTheDelayIsUp) {
    platform::Headless h;
    ObjectRef effect = h->CreateObject("Effect");
    ObjectRef spark = h->CreateObject("Spark");
    spark->SetParent(effect.get());
    effect->AddComponent<DelayDestroy>().delay = 2;
    h.StepSeconds(1.95);
    EXPECT_TRUE(effect);
    EXPECT_TRUE(spark);
    h.StepSeconds(0.1);
    EXPECT_FALSE(effect);
    EXPECT_FALSE(spark);
}

TEST(DelayDestroy, CopiesOfOneTemplateCountFromTheirOwnStart) {
    platform::Headless h;
    const platform::ObjectTemplate burst = [](platform::Engine& e) {
        ObjectRef o = e.CreateObject("Burst");
        o->AddComponent<DelayDestroy>().delay = 1;
        return o;
    };
    ObjectRef first = h->Instantiate(burst);
    h.StepSeconds(0.5);
    ObjectRef second = h->Instantiate(burst);
    // At 1.05 seconds the first copy is past its delay, while the second has lived only 0.55; it
    // goes at 1.05 of its own.
    h.StepSeconds(0.55);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    h.StepSeconds(0.5);
    EXPECT_FALSE(second);
}

TEST(DelayDestroy, AnObjectRemovedEarlierEndsTheWaitQuietly) {
    platform::Headless h;
    ObjectRef o = h->CreateObject("Short");
    o->AddComponent<DelayDestroy>().delay = 1;
    // Lets the wait begin before the object is removed; the later steps then run past the moment
    // it would have ended.
    h.Step(1);
    h->Remove(o);
    ObjectRef other = h->CreateObject("Other");
    h.StepSeconds(1.5);
    EXPECT_TRUE(other);
}

}  // namespace
