// Plays on the drop machine: the spin's window leaves the store with the bet, every cascade step
// is stored with its credit and the random source's state, and a cascade cut short goes on
// after a restart with the very windows it would have had.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/store.h"
#include "profile/play_record.h"
#include "profile/stored_keys.h"
#include "rules/money.h"
#include "support/drop_fixture.h"
#include "support/saved_play.h"

namespace {

using support::DropFixture;
using support::DropOptions;
using support::DropWindow;

// A middle row of five reds: the spin pays and its cells explode; what refills them is drawn.
const std::array<int, 15> kMiddleFive = DropWindow("BGYPO", "RRRRR", "GYBOP");

using Saved = support::SavedPlay;
using support::SavePlay;

DropOptions Restart(const Saved& saved) {
    DropOptions o;
    o.seed = 99;  // a different seed: the stored state must decide the later draws
    o.configure = [saved](support::ProbeDropSlots& m) {
        platform::SettingsStore& s = m.engine().store();
        s.SetInt("Level", 1);
        s.SetFloat("Experience", 0);
        s.SetFloat("LastLevelExperience", 0);
        s.SetFloat("ExperienceToLevel", 1000);
        s.SetDouble("Coins", saved.coins);
        support::RestorePlay(s, saved);
    };
    return o;
}

// One spin on a fresh machine of seed 5, its first window scripted; the cascade after it is
// drawn.
struct CascadeRun {
    double coins = 0;
    std::vector<std::vector<int>> windows;  ///< the cascade's windows, from the recall log
};

CascadeRun Uninterrupted() {
    DropOptions o;
    o.seed = 5;
    DropFixture f(o);
    auto& m = f.machine();
    EXPECT_TRUE(f.StepUntilIdle());
    m.scriptedWindows.push_back(kMiddleFive);
    (void)m.Spin(m.TotalBet());
    EXPECT_TRUE(f.StepUntilIdle());
    CascadeRun r;
    r.coins = f.user()->coins;
    const auto history = common::ReadHistory(f.h->store());
    EXPECT_EQ(history.size(), 1u);
    if (!history.empty())
        for (const auto& step : history[0].steps)
            r.windows.push_back(step.window);
    return r;
}

TEST(DropPlays, TheSpinsWindowLeavesWithTheBet) {
    DropFixture f;
    auto& m = f.machine();
    ASSERT_TRUE(f.StepUntilIdle());
    m.scriptedWindows.push_back(kMiddleFive);
    (void)m.Spin(m.TotalBet());
    // The doors have not opened yet, and the store already holds the window and its credit.
    const auto open = common::ParsePlay(f.h->store().GetString(common::keys::PlayOpen.name));
    EXPECT_EQ(open.steps[0].window, std::vector<int>(kMiddleFive.begin(), kMiddleFive.end()));
    EXPECT_GT(open.steps[0].credit, 0);
    EXPECT_EQ(open.paidSteps, 0);
    EXPECT_FALSE(open.random.empty());
    EXPECT_EQ(f.h->store().GetFloat("Coins"), 1000 - m.TotalBet());
}

TEST(DropPlays, AResumedCascadeEndsWhereTheUninterruptedOneEnds) {
    const CascadeRun whole = Uninterrupted();
    ASSERT_GE(whole.windows.size(), 2u) << "the scripted window must cascade";

    struct KillPoint {
        const char* what;
        std::function<bool(const common::PlayRecord&)> reached;
    };
    const KillPoint points[] = {
        {"after the bet, before the first window settles",
         [](const common::PlayRecord& p) { return p.paidSteps == 0; }},
        {"after the first step's credit, during the refill",
         [](const common::PlayRecord& p) { return p.paidSteps == 1 && p.steps.size() == 1; }},
        {"with the refilled window evaluated but not yet paid",
         [](const common::PlayRecord& p) { return p.paidSteps == 1 && p.steps.size() == 2; }},
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.what);
        Saved saved;
        {
            DropOptions o;
            o.seed = 5;
            DropFixture f(o);
            auto& m = f.machine();
            ASSERT_TRUE(f.StepUntilIdle());
            m.scriptedWindows.push_back(kMiddleFive);
            (void)m.Spin(m.TotalBet());
            ASSERT_TRUE(
                f.h.StepUntil([&] { return m.book.play && point.reached(*m.book.play); }, 20));
            saved = SavePlay(f.h->store());
        }
        DropFixture f(Restart(saved));
        ASSERT_TRUE(f.StepUntilIdle());
        EXPECT_EQ(f.user()->coins, whole.coins);
        EXPECT_EQ(f.h->store().GetFloat("Coins"), whole.coins);
        EXPECT_FALSE(f.h->store().HasKey(common::keys::PlayOpen.name));
        const auto history = common::ReadHistory(f.h->store());
        ASSERT_EQ(history.size(), 1u);
        std::vector<std::vector<int>> windows;
        for (const auto& step : history[0].steps)
            windows.push_back(step.window);
        EXPECT_EQ(windows, whole.windows);
    }
}

TEST(DropPlays, WindowsStoredAsUnpaidBeforeTheLastArePaidOnceAtTheRestart) {
    const CascadeRun whole = Uninterrupted();
    ASSERT_GE(whole.windows.size(), 2u) << "the scripted window must cascade";
    Saved saved;
    {
        DropOptions o;
        o.seed = 5;
        DropFixture f(o);
        auto& m = f.machine();
        ASSERT_TRUE(f.StepUntilIdle());
        m.scriptedWindows.push_back(kMiddleFive);
        (void)m.Spin(m.TotalBet());
        ASSERT_TRUE(f.h.StepUntil(
            [&] {
                return m.book.play && m.book.play->paidSteps == 1 && m.book.play->steps.size() == 2;
            },
            20));
        saved = SavePlay(f.h->store());
    }
    // The store says neither window is paid, and the balance agrees.
    nlohmann::json open = nlohmann::json::parse(saved.strings[common::keys::PlayOpen.name]);
    const double first = open["steps"][0]["credit"].get<double>();
    ASSERT_GT(first, 0);
    open["paidSteps"] = 0;
    open["won"] = common::ToHundredths(open["won"].get<double>() - first);
    saved.strings[common::keys::PlayOpen.name] = open.dump();
    saved.coins = common::ToHundredths(saved.coins - first);

    platform::LogCapture log;
    DropFixture f(Restart(saved));
    ASSERT_TRUE(f.StepUntilIdle());
    EXPECT_EQ(f.user()->coins, whole.coins) << "every window paid once";
    const auto history = common::ReadHistory(f.h->store());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].won,
              common::ToHundredths(whole.coins - history[0].balanceBefore + history[0].bet));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "windows before its last unpaid"));
}

}  // namespace
