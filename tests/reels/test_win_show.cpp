// The win show: the winning run's symbols pulse while the rest dim; after the flash of every
// winning line, one line at a time stands lit with its pay; reduced motion keeps it all still.
#include <gtest/gtest.h>

#include <set>

#include "rules/text_format.h"
#include "support/reel_fixture.h"

namespace {

using support::ReelFixture;
using support::Window;

// Three cherries on the middle line (line 1) and three bells on the top line (line 2).
Window TwoLines() {
    Window w = support::NoWinWindow();
    for (int r = 0; r < 3; ++r) {
        w[3 * r + 1] = support::kCherry;
        w[3 * r] = support::kBell;
    }
    return w;
}
const std::set<int> kMiddleRun = {1, 4, 7}, kTopRun = {0, 3, 6};

struct Show {
    ReelFixture f;
    support::ScriptedReels& m = f.machine();
    float rest = 0;  ///< the symbols' scale at rest

    explicit Show(bool reducedMotion) {
        if (reducedMotion) f.h->store().SetInt("ReducedMotion", 1);
        f.machine().windows.push_back(TwoLines());
        f.h.Step();
    }
    bool Won() {
        if (!f.SpinAndStop(m.TotalBet())) return false;
        if (!f.h.StepUntil([&] { return m.displayWinningEffects; }, 3)) return false;
        f.h.Step();                                 // the show's first frame
        rest = Symbol(14)->transform.localScale.y;  // a cell no line won
        return true;
    }
    platform::SceneObject* Symbol(int c) { return m.CellSymbol(c); }
    std::set<int> Dimmed() {
        std::set<int> d;
        for (int c = 0; c < 15; ++c)
            if (Symbol(c)->GetComponent<platform::SpriteView>()->color.r < 1) d.insert(c);
        return d;
    }
    std::set<int> Grown() {
        std::set<int> g;
        for (int c = 0; c < 15; ++c)
            if (Symbol(c)->transform.localScale.y > rest * 1.001f) g.insert(c);
        return g;
    }
    bool LineLit(int i) { return m.linesInfo.lineInfo[i].lineParent->ActiveSelf(); }
    std::string Pay(int i) {
        return "LINE " + std::to_string(i + 1) + " PAYS " +
               common::FormatGeneral(m.linesInfo.lineInfo[i].winningValue);
    }
};

std::set<int> Without(std::set<int> all) {
    std::set<int> rest;
    for (int c = 0; c < 15; ++c)
        if (!all.count(c)) rest.insert(c);
    return rest;
}

TEST(WinShow, TheRunsPulseTheRestDimThenEachLineShowsItsPay) {
    Show s(false);
    ASSERT_TRUE(s.Won());
    std::set<int> both = kMiddleRun;
    both.insert(kTopRun.begin(), kTopRun.end());
    // The flash of every winning line: both runs pulse, everything else is dimmed and still.
    std::set<int> grew;
    while (s.m.WinShowLine() < 0 && s.f.h->Time() < 60) {
        ASSERT_EQ(s.Dimmed(), Without(both));
        for (int c : s.Grown()) {
            ASSERT_TRUE(both.count(c)) << "cell " << c << " is no winner";
            grew.insert(c);
        }
        EXPECT_TRUE(s.f.h.GuiWithText(s.Pay(0)).empty());
        s.f.h.Step();
    }
    EXPECT_EQ(grew, both) << "every winning symbol pulsed";

    // Then one line at a time, lit alone, its run alone undimmed, its pay on it; then the next.
    std::set<int> seen;
    for (int turn = 0; turn < 2; ++turn) {
        const int line = s.m.WinShowLine();
        ASSERT_TRUE(line == 0 || line == 1) << line;
        seen.insert(line);
        s.f.h.Step();
        EXPECT_EQ(s.Dimmed(), Without(line == 0 ? kMiddleRun : kTopRun));
        EXPECT_TRUE(s.LineLit(line));
        EXPECT_FALSE(s.LineLit(1 - line));
        EXPECT_EQ(s.f.h.GuiWithText(s.Pay(line)).size(), 1u) << s.Pay(line);
        EXPECT_TRUE(s.f.h.GuiWithText(s.Pay(1 - line)).empty());
        ASSERT_TRUE(s.f.h.StepUntil([&] { return s.m.WinShowLine() != line; }, 2));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1}));

    // The next spin gives every symbol back as it was.
    ASSERT_TRUE(s.f.StepUntilIdle(10));
    s.m.windows.push_back(support::NoWinWindow());
    s.f.TapButton(common::ButtonInfo::FunctionType::Spin);
    s.f.h.Step(2);
    EXPECT_TRUE(s.Dimmed().empty());
    EXPECT_TRUE(s.Grown().empty());
}

TEST(WinShow, ReducedMotionShowsTheLinesSteadily) {
    Show s(true);
    ASSERT_TRUE(s.Won());
    std::set<int> both = kMiddleRun;
    both.insert(kTopRun.begin(), kTopRun.end());
    for (int frame = 0; frame < 6 * 60; ++frame) {
        s.f.h.Step();
        ASSERT_EQ(s.m.WinShowLine(), -1) << "no turn of lines";
        ASSERT_TRUE(s.Grown().empty()) << "nothing pulses";
        ASSERT_EQ(s.Dimmed(), Without(both));
        ASSERT_TRUE(s.LineLit(0) && s.LineLit(1));
    }
}

}  // namespace
