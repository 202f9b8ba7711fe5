// Cascade steps on real bodies: which symbols explode, how the columns refill, what each step
// pays, and the free spins a cascade ends with. Windows are scripted: the machine evaluates the
// windows a test hands it, in order, in place of the ones it drew.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/drop_fixture.h"

namespace {

using support::DropFixture;
using support::DropWindow;
using support::ProbeDropSlots;

const std::array<int, 15> kNoWin = DropWindow("RBGYP", "GYRBO", "BRYGR");
// The bottom row pays three reds (2 per line bet): only the bottom cells of columns 0 to 2.
const std::array<int, 15> kBottomThree = DropWindow("BGYPO", "GYBOP", "RRRYB");
// Lines 1 (middle) and 9 (middle, bottom, bottom, bottom, middle) both pay three reds and share
// the middle cell of column 0.
const std::array<int, 15> kTwoLines = DropWindow("BGYPO", "RRRBG", "GRRYB");
// Five reds on the middle row: 10 per line bet.
const std::array<int, 15> kMiddleFive = DropWindow("BGYPO", "RRRRR", "GYBOP");

size_t Cues(DropFixture& f, const std::string& clip) {
    size_t n = 0;
    for (const auto& e : f.h.audio()->events)
        if (e.kind == platform::SoundEvent::PlayOneShot && e.clip && e.clip->name == clip) ++n;
    return n;
}

struct Cascade : ::testing::Test {
    std::unique_ptr<DropFixture> fixture;
    ProbeDropSlots* m = nullptr;
    void Make(support::DropOptions options = {}) {
        fixture = std::make_unique<DropFixture>(options);
        m = &fixture->machine();
        ASSERT_TRUE(fixture->StepUntilIdle(10));
        fixture->h.StepSeconds(0.5);  // the no-win step still walks its refill pass
        m->ClearProbe();
    }
    // Steps until the first cascade step has started (the settle test ran).
    void StartStep() {
        const int steps = m->CascadeSteps();
        ASSERT_TRUE(fixture->h.StepUntil([&] { return m->CascadeSteps() > steps; }, 3));
    }
};

TEST_F(Cascade, OnlyTheBottomSymbolExplodesTheTwoAboveMoveDownAndOneIsSpawned) {
    Make();
    DropFixture& f = *fixture;
    std::array<std::array<platform::SceneObject*, 3>, 5> before{};
    for (int c = 0; c < 5; ++c)
        for (int s = 0; s < 3; ++s)
            before[c][s] = m->reelInfo[c].slotOrder[s].sprite.get();
    f.BeginScriptedCascade({kBottomThree, kNoWin});
    StartStep();
    const uint64_t stepFrame = f.engine().FrameCount();
    ASSERT_TRUE(f.h.StepUntil([&] { return m->spawns.size() == 3; }, 4));
    EXPECT_EQ(Cues(f, "explode"), 3u);
    ASSERT_EQ(m->spawns.size(), 3u);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(m->spawns[c].r, c);
        EXPECT_EQ(m->spawns[c].s, 2);
        const auto& slots = m->reelInfo[c].slotOrder;
        EXPECT_EQ(slots[0].sprite.get(), before[c][1]);
        EXPECT_EQ(slots[1].sprite.get(), before[c][2]);
        EXPECT_NE(slots[2].sprite.get(), nullptr);
        EXPECT_EQ(slots[0].ID, kBottomThree[3 * c + 1]);  // the middle kind moved down
        EXPECT_EQ(slots[1].ID, kBottomThree[3 * c + 0]);
    }
    for (int c = 3; c < 5; ++c)
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(m->reelInfo[c].slotOrder[s].sprite.get(), before[c][s]);
    ASSERT_TRUE(f.h.StepUntil([&] { return m->spinning; }, 4));  // the re-evaluation

    // Three draws per refill step. Columns 0 to 2 run their three steps in one frame and wait
    // only after step 2; columns 3 and 4 wait a frame at steps 0 and 1 as well.
    ASSERT_EQ(m->drawFrames.size(), 45u);
    std::vector<uint64_t> stepFrames;
    for (size_t i = 0; i < 45; i += 3) {
        EXPECT_EQ(m->drawFrames[i], m->drawFrames[i + 2]);
        stepFrames.push_back(m->drawFrames[i] - stepFrame);
    }
    const uint64_t p = stepFrames[0];
    EXPECT_EQ(p, 66u);  // 1.1 s after the step began
    const std::vector<uint64_t> expected{p,     p,     p,     p + 1, p + 1, p + 1, p + 2, p + 2,
                                         p + 2, p + 3, p + 4, p + 5, p + 6, p + 7, p + 8};
    EXPECT_EQ(stepFrames, expected);
    // The pass ends after column 4; the re-evaluation comes 1.0 s later.
    ASSERT_EQ(m->evaluations.size(), 2u);
    EXPECT_EQ(m->evaluations[1].frame - stepFrame, p + 8 + 60);

    ASSERT_TRUE(f.StepUntilIdle(10));
    for (int c = 0; c < 5; ++c)
        for (int s = 0; s < 3; ++s)
            EXPECT_TRUE(m->reelInfo[c].slotOrder[s].sprite);
    EXPECT_LT(f.HighestSymbolTop(), 5.0f);
}

TEST_F(Cascade, ASettleWithoutAWinEndsTheSpinAtOnceAndTheNextSpinIsTaken) {
    Make();
    DropFixture& f = *fixture;
    f.BeginScriptedCascade({kNoWin});
    StartStep();
    const uint64_t settleFrame = f.engine().FrameCount();
    EXPECT_FALSE(m->dropping);
    EXPECT_FALSE(m->spinning);
    EXPECT_TRUE(f.Idle());
    // The refill pass's kinds are still drawn, all of them at the settle, so a seeded game draws
    // the next window after them whenever the spin comes.
    ASSERT_EQ(m->drawFrames.size(), 45u);
    for (uint64_t frame : m->drawFrames)
        EXPECT_EQ(frame, settleFrame);

    const double coins = f.user()->coins;
    (void)m->Spin(9);
    EXPECT_TRUE(m->dropping) << "the spin after a settle without a win is taken";
    EXPECT_EQ(f.user()->coins, coins - 9);
    ASSERT_TRUE(f.StepUntilIdle(30));
}

TEST_F(Cascade, AFullRightmostColumnRefillsWithThreeSpawnsAtOnce) {
    support::DropOptions options;
    options.order = common::PayoutOrder::fromRight;
    Make(options);
    DropFixture& f = *fixture;
    // Read from the right, the middle, top and bottom rows each pay three of a kind on columns
    // 4, 3 and 2, which therefore explode whole.
    f.BeginScriptedCascade({DropWindow("RBPPP", "BRGGG", "GYBBB"), kNoWin});
    StartStep();
    const uint64_t stepFrame = f.engine().FrameCount();
    ASSERT_TRUE(f.h.StepUntil([&] { return m->spinning; }, 4));

    EXPECT_EQ(Cues(f, "explode"), 9u);
    std::map<int, std::vector<ProbeDropSlots::Spawn>> byColumn;
    for (const auto& s : m->spawns)
        byColumn[s.r].push_back(s);
    EXPECT_EQ(byColumn.count(0) + byColumn.count(1), 0u);
    for (int c = 2; c < 5; ++c) {
        ASSERT_EQ(byColumn[c].size(), 3u) << c;
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(byColumn[c][s].s, s);
            EXPECT_EQ(byColumn[c][s].frame, byColumn[c][0].frame);
        }
    }
    // Fully emptied columns take no frame: columns 2 to 4 refill in one frame, right after
    // columns 0 and 1 took three each; a fully emptied column draws only for its step 0.
    EXPECT_EQ(byColumn[2][0].frame, byColumn[4][0].frame);
    EXPECT_EQ(byColumn[4][0].frame - stepFrame, 66u + 6u);
    EXPECT_EQ(m->drawFrames.size(), 2u * 9u + 3u * 3u);
    ASSERT_EQ(m->evaluations.size(), 2u);
    EXPECT_EQ(m->evaluations[1].frame, byColumn[4][0].frame + 60);
    ASSERT_TRUE(f.StepUntilIdle(10));
    EXPECT_LT(f.HighestSymbolTop(), 5.0f);
}

TEST_F(Cascade, ASymbolOnTwoWinningLinesExplodesOnceAndBothLinesPay) {
    Make();
    DropFixture& f = *fixture;
    const float coins = f.user()->coins;
    f.BeginScriptedCascade({kTwoLines, kNoWin});
    StartStep();
    ASSERT_EQ(m->credits.size(), 1u);
    EXPECT_FLOAT_EQ(m->credits[0], 2 + 2);
    EXPECT_FLOAT_EQ(f.user()->coins, coins + 4);
    ASSERT_TRUE(f.StepUntilIdle(10));
    EXPECT_EQ(Cues(f, "explode"), 5u);
    EXPECT_EQ(m->spawns.size(), 5u);
}

TEST_F(Cascade, WinningSymbolsShowTheLastAnimationFrameUntilTheyExplode) {
    support::DropOptions options;
    platform::TextureRef last;
    options.configure = [&](ProbeDropSlots& machine) {
        auto& a = machine.iconInfo[support::R].spriteAnimation;
        a = {machine.engine().assets().AddGenerated("red_a", 256, 256),
             machine.engine().assets().AddGenerated("red_b", 256, 256)};
        last = a.back();
        machine.iconInfo[support::R].animatedFramesPerSecond = 0.2f;
    };
    Make(options);
    DropFixture& f = *fixture;
    f.BeginScriptedCascade({kBottomThree, kNoWin});
    StartStep();
    for (int c = 0; c < 3; ++c) {
        const common::SlotInfo& slot = m->reelInfo[c].slotOrder[0];
        EXPECT_TRUE(slot.canAnimate);
        EXPECT_EQ(slot.sprite->GetComponent<platform::SpriteView>()->sprite, last);
    }
    ASSERT_TRUE(f.StepUntilIdle(10));
    for (auto& column : m->reelInfo)
        for (auto& slot : column.slotOrder)
            EXPECT_FALSE(slot.canAnimate);
}

TEST_F(Cascade, ThreeScattersFirstAndFourAfterAStepAwardEightFreeSpins) {
    Make();
    DropFixture& f = *fixture;
    // Three scatters and a paying middle row; then four scatters and no win.
    const auto first = DropWindow("SSPSO", "RRRBG", "GBYGB");
    const auto second = DropWindow("SSPSS", "RBGYP", "GYBOR");
    f.BeginScriptedCascade({first, second});
    EXPECT_EQ(m->tempScatter, 3);
    ASSERT_TRUE(f.h.StepUntil([&] { return !m->dropping; }, 10));
    EXPECT_EQ(m->scattersLeft, 8);
    EXPECT_EQ(m->tempScatter, 0);
    EXPECT_FLOAT_EQ(m->scatterTimer, 2);
    EXPECT_EQ(Cues(f, "free_spins"), 1u);
    // Buttons stay dark while free spins remain.
    for (auto& b : m->buttonInfo) {
        if (b.functionType != common::ButtonInfo::FunctionType::Spin) continue;
        EXPECT_EQ(b.sprite->GetComponent<platform::SpriteView>()->material->color,
                  platform::Color::Grey());
    }
    // The machine plays them by itself, about 2 s later, at no cost.
    const float coins = f.user()->coins;
    ASSERT_TRUE(f.h.StepUntil([&] { return m->dropping; }, 2.5));
    EXPECT_EQ(m->scattersLeft, 7);
    EXPECT_FLOAT_EQ(m->spinRequests.back(), 0);
    EXPECT_GE(f.user()->coins, coins);
}

TEST_F(Cascade, ThreePayingStepsCreditThreeSumsAndTheWinShowsTheirRunningTotal) {
    Make();
    DropFixture& f = *fixture;
    auto totalWin = [&] {
        for (auto& d : m->displayInfo)
            if (d.functionType == common::DisplayInfo::FunctionType::TotalWin)
                return d.textObject->text;
        return std::string("?");
    };
    const float coins = f.user()->coins;
    // Each credit counts up in the balance and in the WIN display together.
    auto countedUp = [&] {
        return f.h.StepUntil([&] { return f.user()->fluxCoins == f.user()->coins; }, 2);
    };
    f.BeginScriptedCascade({kBottomThree, kTwoLines, kMiddleFive, kNoWin});
    StartStep();
    EXPECT_LT(f.user()->fluxCoins, f.user()->coins);  // counted up, not shown at once
    EXPECT_EQ(totalWin(), "") << "the count starts from nothing";
    ASSERT_TRUE(countedUp());
    EXPECT_EQ(totalWin(), "2");
    f.h.StepSeconds(1.5);
    EXPECT_EQ(totalWin(), "2") << "between the steps too";
    StartStep();
    ASSERT_TRUE(countedUp());
    EXPECT_EQ(totalWin(), "6");
    StartStep();
    ASSERT_TRUE(countedUp());
    EXPECT_EQ(totalWin(), "16");
    ASSERT_TRUE(f.StepUntilIdle(15));
    EXPECT_EQ(m->credits, (std::vector<double>{2, 4, 10}));
    EXPECT_FLOAT_EQ(f.user()->coins, coins + 16);
    EXPECT_FLOAT_EQ(f.engine().store().GetNumber("Coins").value_or(0), coins + 16);
    EXPECT_EQ(totalWin(), "16") << "the spin's whole win, until the next spin";
    EXPECT_EQ(m->CascadeSteps(), 1 + 4);  // the set-up settle and the four of this cascade
}

TEST_F(Cascade, AWinnerWorthNothingStillRefillsAndReEvaluates) {
    Make();
    DropFixture& f = *fixture;
    m->iconInfo[support::R].xThree = 0;
    const float coins = f.user()->coins;
    f.BeginScriptedCascade({kBottomThree, kNoWin});
    ASSERT_TRUE(f.StepUntilIdle(10));
    EXPECT_TRUE(m->credits.empty());
    EXPECT_FLOAT_EQ(f.user()->coins, coins);
    EXPECT_EQ(Cues(f, "explode"), 3u);
    EXPECT_EQ(m->spawns.size(), 3u);
    EXPECT_EQ(m->evaluations.size(), 2u);
    for (int c = 0; c < 5; ++c)
        for (int s = 0; s < 3; ++s)
            EXPECT_TRUE(m->reelInfo[c].slotOrder[s].sprite) << c << s;
}

TEST_F(Cascade, ExplosionCopiesStandAtTheSymbolCornerTurnedAndRemoveThemselves) {
    Make();
    DropFixture& f = *fixture;
    const common::SlotInfo& slot = m->reelInfo[0].slotOrder[0];
    const platform::Vec3 p = slot.sprite->Position();
    f.BeginScriptedCascade({kBottomThree, kNoWin});
    StartStep();
    ASSERT_TRUE(f.h.StepUntil([&] { return f.engine().Find("Explosion") != nullptr; }, 1.5));
    platform::SceneObject* e = nullptr;
    for (platform::SceneObject* o : f.engine().AllObjects())
        if (o->name == "Explosion" && std::abs(o->Position().x - (p.x + 0.8f)) < 1e-3f) e = o;
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->Position().y, p.y + 0.8f, 0.05f);
    EXPECT_EQ(e->Rotation().y, 180);
    ASSERT_NE(e->GetComponent<platform::ParticleEmitter>(), nullptr);
    f.h.StepSeconds(1.0);
    EXPECT_EQ(f.engine().Find("Explosion"), nullptr);
}

TEST_F(Cascade, WithReducedMotionTheSymbolsGoWithoutParticlesAndTheStepIsTheSame) {
    Make();
    DropFixture& f = *fixture;
    m->settings.reducedMotion = true;
    f.BeginScriptedCascade({kBottomThree, kNoWin});
    StartStep();
    bool burst = false;
    ASSERT_TRUE(f.h.StepUntil(
        [&] {
            burst = burst || f.engine().Find("Explosion") != nullptr;
            return m->spawns.size() == 3;
        },
        4));
    EXPECT_FALSE(burst) << "no explosion copies";
    EXPECT_EQ(Cues(f, "explode"), 3u) << "the sound stays";
    for (int c = 0; c < 3; ++c)
        EXPECT_NE(m->reelInfo[c].slotOrder[2].sprite.get(), nullptr);
}

}  // namespace
