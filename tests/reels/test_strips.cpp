// Reel strips: lengths, resting heights, names, the window read from the strip tops, and the
// old window repeated at the bottom of every rebuilt strip.
#include <gtest/gtest.h>

#include <array>

#include "reels/reel_rules.h"
#include "support/reel_fixture.h"

namespace {

using support::ReelFixture;
using support::ReelOptions;

struct StripCase {
    int iconsPerReel;
    int difference;
    std::vector<int> lengths;
    std::vector<float> resting;
};

class StripGeometry : public testing::TestWithParam<StripCase> {};

TEST_P(StripGeometry, LengthsAndRestingHeightsFollowTheSymbolHeight) {
    const StripCase& c = GetParam();
    ReelOptions o;
    o.iconsPerReel = c.iconsPerReel;
    o.iconsPerReelDifference = c.difference;
    o.generatedSymbols = true;  // exactly 2 units high
    // A strip of three never changes its window: the machine takes one only when no Scatter is
    // drawn (three of them on it would win free spins for ever).
    if (c.iconsPerReel == 3) o.kinds[support::kScatter].type = common::IconType::Normal;
    ReelFixture f(o);
    auto& m = f.machine();
    ASSERT_EQ(m.reelInfo.size(), 5u);
    for (int r = 0; r < 5; ++r) {
        const auto& reel = m.reelInfo[r];
        EXPECT_EQ(static_cast<int>(reel.slotOrder.size()), c.lengths[r]) << "reel " << r;
        EXPECT_FLOAT_EQ(reel.targetPosition, c.resting[r]) << "reel " << r;
        // Set-up leaves every reel at rest.
        EXPECT_FLOAT_EQ(reel.reel->Position().y, c.resting[r]) << "reel " << r;
        EXPECT_FLOAT_EQ(reel.slotOrder[0].size.y, 2);
    }

    // A spin's build puts every reel back at its start, h below the origin.
    ASSERT_TRUE(f.user());
    m.Spin(0);
    ASSERT_TRUE(m.spinning);
    for (int r = 0; r < 5; ++r) {
        EXPECT_FLOAT_EQ(m.reelInfo[r].reel->Position().y, -2) << "reel " << r;
        EXPECT_FLOAT_EQ(m.reelInfo[r].targetPosition, c.resting[r]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Strips, StripGeometry,
    testing::Values(StripCase{20, 5, {20, 25, 30, 35, 40}, {-36, -46, -56, -66, -76}},
                    // The whole strip is the window: start and rest coincide.
                    StripCase{3, 0, {3, 3, 3, 3, 3}, {-2, -2, -2, -2, -2}}),
    [](const auto& info) {
        return std::to_string(info.param.iconsPerReel) + "_symbols_growing_by_" +
               std::to_string(info.param.difference);
    });

TEST(Strips, ObjectsAreNamedAndPlacedInColumnsAndRows) {
    ReelOptions o;
    o.generatedSymbols = true;
    ReelFixture f(o);
    auto& m = f.machine();
    for (int r = 0; r < 5; ++r) {
        platform::SceneObject* reel = m.reelInfo[r].reel.get();
        ASSERT_NE(reel, nullptr);
        EXPECT_EQ(reel->name, "Reel " + std::to_string(r));
        EXPECT_EQ(reel->Parent(), f.machineObject());
        // Reels stand at the scene origin's x and z, whatever the machine object's position.
        EXPECT_EQ(reel->Position().x, 0);
        EXPECT_EQ(reel->Position().z, 0);
        EXPECT_NE(reel->GetComponent<platform::SoundOutput>(), nullptr);
        const auto& strip = m.reelInfo[r].slotOrder;
        const float rest = m.reelInfo[r].targetPosition;
        for (size_t s = 0; s < strip.size(); ++s) {
            platform::SceneObject* symbol = strip[s].sprite.get();
            ASSERT_NE(symbol, nullptr);
            EXPECT_EQ(symbol->name, "Slot " + std::to_string(s));
            EXPECT_EQ(symbol->Parent(), reel);
            EXPECT_FLOAT_EQ(symbol->Position().x, 2.0f * (r - 2.5f));
            EXPECT_FLOAT_EQ(symbol->Position().y, rest + 2.0f * s);
        }
        // The window rows stand at +h, 0 and -h.
        const size_t len = strip.size();
        EXPECT_FLOAT_EQ(strip[len - 1].sprite->Position().y, 2);
        EXPECT_FLOAT_EQ(strip[len - 2].sprite->Position().y, 0);
        EXPECT_FLOAT_EQ(strip[len - 3].sprite->Position().y, -2);
    }
}

TEST(Strips, WindowIsReadFromTheTopOfEachStrip) {
    ReelFixture f;
    auto& m = f.machine();
    for (int spin = 0; spin < 3; ++spin) {
        ASSERT_EQ(m.faceIcons.size(), 15u);
        for (int r = 0; r < 5; ++r) {
            const auto& strip = m.reelInfo[r].slotOrder;
            const size_t len = strip.size();
            EXPECT_EQ(m.faceIcons[3 * r + 0], strip[len - 1].ID);
            EXPECT_EQ(m.faceIcons[3 * r + 1], strip[len - 2].ID);
            EXPECT_EQ(m.faceIcons[3 * r + 2], strip[len - 3].ID);
        }
        ASSERT_TRUE(f.SpinAndStop(0));
    }
}

TEST(Strips, RebuiltStripStartsOnThePreviousWindow) {
    ReelFixture f;
    auto& m = f.machine();
    for (int spin = 0; spin < 4; ++spin) {
        const std::vector<int> before = m.faceIcons;
        std::vector<platform::ObjectRef> oldReels;
        for (auto& reel : m.reelInfo)
            oldReels.push_back(reel.reel);
        m.Spin(0);
        ASSERT_TRUE(m.spinning);
        EXPECT_EQ(m.prevFaceIcons, before);
        for (int r = 0; r < 5; ++r) {
            const auto& strip = m.reelInfo[r].slotOrder;
            EXPECT_EQ(strip[0].ID, before[3 * r + 2]) << "bottom row, reel " << r;
            EXPECT_EQ(strip[1].ID, before[3 * r + 1]) << "middle row, reel " << r;
            EXPECT_EQ(strip[2].ID, before[3 * r + 0]) << "top row, reel " << r;
            // The old objects are gone, not reused.
            EXPECT_FALSE(oldReels[r]) << "reel " << r;
        }
        ASSERT_TRUE(f.h.StepUntil([&] { return !m.spinning; }, 10));
    }
}

// Short strips show part of the old window again; the machine's window is the shared rule's, which
// the simulator uses too. Strips of 3 to 7 cover a frozen reel, partial carry-overs and none.
TEST(Strips, ShortStripsStopOnTheWindowOfTheSharedRule) {
    ReelOptions o;
    o.iconsPerReel = 3;
    o.iconsPerReelDifference = 1;
    // The machine takes a strip of three only when no Scatter is drawn (see above).
    o.kinds[support::kScatter].type = common::IconType::Normal;
    ReelFixture f(o);
    auto& m = f.machine();
    const std::array<int, 5> lengths = {3, 4, 5, 6, 7};
    EXPECT_EQ(reels::CarriedRows(3), 3);
    EXPECT_EQ(reels::CarriedRows(5), 1);
    EXPECT_EQ(reels::CarriedRows(6), 0);
    for (int spin = 0; spin < 4; ++spin) {
        std::array<int, 15> before{};
        std::copy(m.faceIcons.begin(), m.faceIcons.end(), before.begin());
        ASSERT_TRUE(f.SpinAndStop(0));
        // Cells the rule draws are marked -1; every other cell must be the old window's.
        std::array<int, 15> expected{};
        reels::NextWindow(
            before, lengths, [] { return -1; }, expected);
        int fresh = 0;
        for (int c = 0; c < 15; ++c) {
            if (expected[c] < 0) {
                ++fresh;
                continue;
            }
            EXPECT_EQ(m.faceIcons[c], expected[c]) << "cell " << c << ", spin " << spin;
        }
        EXPECT_EQ(fresh, 0 + 1 + 2 + 3 + 3);
        ASSERT_TRUE(f.StepUntilIdle(60));
    }
}

TEST(Strips, LastKindIsNeverDrawn) {
    // With two kinds only the first can come out; with the standard kinds never "empty".
    ReelOptions o;
    o.kinds = {{"cherry"}, {"empty"}};
    {
        ReelFixture two(o);
        for (int spin = 0; spin < 20; ++spin) {
            for (auto& reel : two.machine().reelInfo)
                for (auto& slot : reel.slotOrder)
                    ASSERT_EQ(slot.ID, 0);
            ASSERT_TRUE(two.SpinAndStop(0));
        }
    }  // one profile at a time: a second player object removes itself
    ReelFixture standard;
    for (int spin = 0; spin < 20; ++spin) {
        for (auto& reel : standard.machine().reelInfo)
            for (auto& slot : reel.slotOrder)
                ASSERT_NE(slot.ID, support::kEmpty);
        ASSERT_TRUE(standard.SpinAndStop(0));
        ASSERT_TRUE(standard.StepUntilIdle(60));  // a pick game or free spins may follow
    }
}

TEST(Strips, ChangingIconsPerReelRebuildsInTheNextFrame) {
    ReelFixture f;
    auto& m = f.machine();
    f.h.Step();
    platform::ObjectRef oldReel = m.reelInfo[0].reel;
    m.iconsPerReel = 9;
    EXPECT_EQ(m.reelInfo[0].slotOrder.size(), 6u);
    f.h.Step();
    EXPECT_FALSE(oldReel);
    EXPECT_EQ(m.prevIconCount, 9);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(m.reelInfo[r].slotOrder.size(), 9u + r);
    // Left at its start, showing the old window, while faceIcons holds the new strips' tops.
    EXPECT_FLOAT_EQ(m.reelInfo[0].reel->Position().y, -m.reelInfo[0].slotOrder[0].size.y);
    f.h.Step();
    EXPECT_EQ(m.reelInfo[0].slotOrder.size(), 9u);  // built once, not every frame

    // A change during a spin waits for its end: the turning reels are not replaced.
    m.Spin(0);
    f.h.Step();
    m.iconsPerReel = 4;
    ASSERT_TRUE(f.h.StepUntil([&] { return !m.spinning; }, 10)) << "the spin still ends";
    EXPECT_EQ(m.reelInfo[0].slotOrder.size(), 9u);
    f.h.Step();
    EXPECT_EQ(m.reelInfo[0].slotOrder.size(), 4u);
}

}  // namespace
