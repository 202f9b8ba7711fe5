// Set-up of the drop machine: the initial fill, the layout the bodies settle into, the
// configuration checks and the landing watch.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/log.h"
#include "platform/physics.h"
#include "support/drop_fixture.h"

namespace {

using support::DropFixture;
using support::ProbeDropSlots;
using FT = common::ButtonInfo::FunctionType;

size_t CountCue(DropFixture& f, const std::string& clip, platform::SoundEvent::Kind kind) {
    size_t n = 0;
    for (const auto& e : f.h.audio()->events)
        if (e.kind == kind && e.clip && e.clip->name == clip) ++n;
    return n;
}

size_t LandingCues(DropFixture& f) {
    // Cue 0 plays on the symbols' own outputs, named after their kinds.
    size_t n = 0;
    for (const auto& e : f.h.audio()->events)
        if (e.kind == platform::SoundEvent::PlayOneShot && e.clip && e.clip->name == "land") ++n;
    return n;
}

TEST(DropSetUp, InitialFillSettlesIsNeverEvaluatedEndsTheSpinAndLightensTheButtons) {
    DropFixture f;
    ProbeDropSlots& m = f.machine();
    ASSERT_FALSE(m.Inert());
    // Configured tints are replaced by white at the first lightening.
    for (auto& b : m.buttonInfo)
        b.sprite->GetComponent<platform::SpriteView>()->material->color = {0.3f, 0.6f, 0.9f, 1};

    EXPECT_TRUE(m.generatingSymbols);
    EXPECT_EQ(m.lineCount, 9);
    EXPECT_EQ(m.faceIcons.size(), 15u);
    EXPECT_EQ(m.spawns.size(), 1u);  // the fill's first step ran inside set-up
    EXPECT_EQ(CountCue(f, "fill", platform::SoundEvent::PlayOneShot), 1u);
    EXPECT_FALSE(m.scatterObject->ActiveSelf());

    ASSERT_TRUE(f.StepUntilIdle(10));
    EXPECT_TRUE(m.evaluations.empty());
    EXPECT_EQ(m.CascadeSteps(), 1);
    EXPECT_TRUE(m.credits.empty());
    EXPECT_EQ(m.spawns.size(), 15u);
    EXPECT_EQ(LandingCues(f), 15u);
    for (auto& b : m.buttonInfo)
        EXPECT_EQ(b.sprite->GetComponent<platform::SpriteView>()->material->color,
                  platform::Color::White());
    // The set-up window is the slots' kinds, top row first in each column.
    for (int c = 0; c < 5; ++c)
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(m.faceIcons[3 * c + 2 - s], m.reelInfo[c].slotOrder[s].ID);
}

TEST(DropSetUp, BodiesStackInTheirColumnsBelowHeightFiveAndStayPut) {
    DropFixture f;
    ProbeDropSlots& m = f.machine();
    ASSERT_TRUE(f.StepUntilIdle(10));
    f.h.StepSeconds(0.5);
    EXPECT_LT(f.HighestSymbolTop(), 5.0f);

    std::vector<platform::Vec3> before;
    for (int c = 0; c < 5; ++c) {
        for (int s = 0; s < 3; ++s) {
            const common::SlotInfo& slot = m.reelInfo[c].slotOrder[s];
            ASSERT_TRUE(slot.sprite);
            EXPECT_FLOAT_EQ(slot.size.x, 1.6f);
            const platform::Vec3 p = slot.sprite->Position();
            // Its own column (doors stand under the spawn x), in stacked order.
            EXPECT_NEAR(p.x, f.Door(c)->Position().x, 1e-4);
            EXPECT_NEAR(p.y, -2.0f + 1.6f * static_cast<float>(s), 0.1f) << c << "," << s;
            EXPECT_EQ(slot.sprite->name, m.iconInfo[slot.ID].Name);
            EXPECT_TRUE(slot.collided);
            before.push_back(p);
        }
    }
    // Settled means settled: a further second of simulation moves nothing visibly (0.01 units is
    // under a pixel at 72 pixels per unit).
    f.h.StepSeconds(1.0);
    size_t i = 0;
    for (int c = 0; c < 5; ++c)
        for (int s = 0; s < 3; ++s, ++i) {
            const platform::Vec3 p = m.reelInfo[c].slotOrder[s].sprite->Position();
            EXPECT_NEAR(p.y, before[i].y, 0.01);
            EXPECT_NEAR(p.x, before[i].x, 1e-4);
        }
}

TEST(DropSetUp, SymbolBodiesAreBuiltAsConfigured) {
    DropFixture f;
    ASSERT_TRUE(f.StepUntilIdle(10));
    platform::SceneObject* o = f.machine().reelInfo[2].slotOrder[1].sprite.get();
    ASSERT_NE(o, nullptr);
    auto* body = o->GetComponent<platform::RigidBody2D>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->gravityScale, 15);
    EXPECT_TRUE(body->freezeRotation);
    ASSERT_NE(o->GetComponent<platform::BoxCollider2D>(), nullptr);
    auto* sound = o->GetComponent<platform::SoundOutput>();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->rollOff, platform::RollOff::Linear);
    EXPECT_EQ(sound->priority, 200);
    EXPECT_EQ(o->transform.localScale.x, 0.625f);
    EXPECT_EQ(o->Parent(), f.machine().currentSymbolBundle.get());
    EXPECT_EQ(o->Parent()->name, "Symbols");
}

struct BadConfig {
    const char* what;
    std::function<void(ProbeDropSlots&)> spoil;
    const char* field;  // the error names it
};

TEST(DropSetUp, BadConfigurationIsReportedByFieldAndLeavesTheMachineInert) {
    const BadConfig cases[] = {
        {"one kind", [](ProbeDropSlots& m) { m.iconInfo.resize(1); }, "iconInfo"},
        {"four cues", [](ProbeDropSlots& m) { m.audioInfo.resize(4); }, "audioInfo"},
        {"four doors", [](ProbeDropSlots& m) { m.trapDoors.pop_back(); }, "trapDoors"},
        {"14 elbows", [](ProbeDropSlots& m) { m.elbowPositions.pop_back(); }, "elbowPositions"},
        {"maxBet past the table", [](ProbeDropSlots& m) { m.maxBet = 18; }, "maxBet"},
        {"negative maxBet", [](ProbeDropSlots& m) { m.maxBet = -1; }, "maxBet"},
        {"line without object",
         [](ProbeDropSlots& m) { m.linesInfo.lineInfo[3].lineParent.reset(); },
         "linesInfo.lineInfo[3].lineParent"},
        {"line with four segments",
         [](ProbeDropSlots& m) { m.engine().Remove(m.linesInfo.lineInfo[8].lineParent->Child(4)); },
         "linesInfo.lineInfo[8].lineParent"},
        {"kind without picture", [](ProbeDropSlots& m) { m.iconInfo[2].sprite = nullptr; },
         "iconInfo[2].sprite"},
        // Every window would win and the cascade would never end.
        {"one kind drawn",
         [](ProbeDropSlots& m) { m.iconInfo.erase(m.iconInfo.begin() + 1, m.iconInfo.end() - 1); },
         "iconInfo: must draw two Normal kinds, or a Scatter or Bonus kind"},
        {"one plain kind and wilds drawn",
         [](ProbeDropSlots& m) {
             for (size_t k = 1; k + 1 < m.iconInfo.size(); ++k)
                 m.iconInfo[k].iconType = common::IconType::Wild;
         },
         "iconInfo: must draw two Normal kinds, or a Scatter or Bonus kind"},
        {"a bet of nothing", [](ProbeDropSlots& m) { m.betAmounts[0] = 0; },
         "betAmounts[0]: must be a bet from 0.01"},
    };
    for (const BadConfig& c : cases) {
        SCOPED_TRACE(c.what);
        platform::LogCapture log;
        support::DropOptions options;
        options.configure = c.spoil;
        DropFixture f(options);
        ProbeDropSlots& m = f.machine();
        EXPECT_TRUE(m.Inert());
        bool named = false;
        for (const auto& line : log.Lines())
            if (line.level == platform::LogLevel::Error &&
                line.text.find(c.field) != std::string::npos)
                named = true;
        EXPECT_TRUE(named) << "no error names " << c.field;
        EXPECT_TRUE(m.spawns.empty());
        EXPECT_EQ(f.engine().Find("Symbols"), nullptr);
        // Inert: a spin request changes nothing.
        const float coins = f.user()->coins;
        f.TapButton(FT::Spin);
        f.h.StepSeconds(2);
        EXPECT_EQ(f.user()->coins, coins);
        EXPECT_FALSE(m.dropping);
    }
}

TEST(DropSetUp, ValidConfigurationHasNoErrors) {
    DropFixture f;
    EXPECT_TRUE(f.machine().Validate().empty());
}

// Keeps the machine Settling while a test moves a symbol: the top right symbol is lifted high,
// so the settle test waits for it.
void HoldSettling(DropFixture& f) {
    ProbeDropSlots& m = f.machine();
    platform::SceneObject* topRight = m.reelInfo[4].slotOrder[2].sprite.get();
    topRight->SetPosition({topRight->Position().x, 30, 0});
    m.dropping = true;
    m.spinning = true;
}

TEST(LandingWatch, ABounceKeepsCollidedAndAFallReArmsTheLandingCue) {
    DropFixture f;
    ProbeDropSlots& m = f.machine();
    ASSERT_TRUE(f.StepUntilIdle(10));
    HoldSettling(f);
    common::SlotInfo& slot = m.reelInfo[1].slotOrder[2];
    slot.sprite->name = "Bounced";  // the cue is recorded under its output's object name
    auto* body = slot.sprite->GetComponent<platform::RigidBody2D>();
    ASSERT_TRUE(slot.collided);
    auto cues = [&] {
        size_t n = 0;
        for (const auto& e : f.h.audio()->events)
            if (e.kind == platform::SoundEvent::PlayOneShot && e.object == "Bounced") ++n;
        return n;
    };

    body->SetVelocity({0, 6});
    f.h.Step();
    ASSERT_GT(body->Velocity().y, 0);  // on its way up
    EXPECT_TRUE(slot.collided);
    EXPECT_EQ(cues(), 0u);

    // Coming back down faster than 0.1 units per second re-arms it; it sounds once at rest.
    ASSERT_TRUE(f.h.StepUntil([&] { return body->Velocity().y < -0.1f; }, 1));
    f.h.Step();
    EXPECT_FALSE(slot.collided);
    ASSERT_TRUE(f.h.StepUntil([&] { return slot.collided; }, 1));
    EXPECT_EQ(cues(), 1u);
    f.h.StepSeconds(0.3);
    EXPECT_EQ(cues(), 1u);
}

TEST(LandingWatch, ASettleStartsExactlyOneCascadeStep) {
    DropFixture f;
    ProbeDropSlots& m = f.machine();
    ASSERT_TRUE(f.StepUntilIdle(10));
    const int steps = m.CascadeSteps();
    HoldSettling(f);
    ASSERT_TRUE(f.h.StepUntil([&] { return !m.spinning; }, 3));
    EXPECT_EQ(m.CascadeSteps(), steps + 1);
    f.h.StepSeconds(3);
    EXPECT_EQ(m.CascadeSteps(), steps + 1);
    EXPECT_FALSE(m.dropping);  // no win: the step ended the spin
}

TEST(LandingWatch, CueZeroPlaysWithoutAClip) {
    support::DropOptions options;
    options.configure = [](ProbeDropSlots& m) { m.audioInfo[0].audioClip = nullptr; };
    DropFixture f(options);
    ASSERT_TRUE(f.StepUntilIdle(10));
    size_t silent = 0;
    for (const auto& e : f.h.audio()->events)
        if (e.kind == platform::SoundEvent::PlayOneShot && !e.clip) ++silent;
    EXPECT_EQ(silent, 15u);
}

}  // namespace
