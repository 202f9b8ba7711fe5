// A configuration that breaks a requirement of the machine refuses to start: every broken field
// is named in an error, and the machine stays inert instead of crashing or hanging later.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/log.h"
#include "support/reel_fixture.h"

namespace {

using common::ButtonInfo;
using support::ReelFixture;
using support::ReelOptions;
using support::ScriptedReels;

// A null options or configure leaves that step out. Each row breaks one field only, since the test
// accepts no second error.
struct BrokenCase {
    const char* name;
    std::function<void(ReelOptions&)> options;
    std::function<void(ScriptedReels&)> configure;
    std::string expected;  // the error text must contain this
};

// GoogleTest finds this overload by its name and uses it to print the parameter of a failing case.
// Without it the report would show the raw bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenConfiguration : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenConfiguration, IsRefusedWithAnErrorNamingTheField) {
    const BrokenCase& c = GetParam();
    ReelOptions o;
    if (c.options) c.options(o);
    o.configure = c.configure;
    // The capture starts before the fixture is built, so that it also holds what is logged during
    // set-up.
    platform::LogCapture log;
    ReelFixture f(o);
    auto& m = f.machine();

    const std::vector<std::string> errors = m.Validate();
    // One broken field must not set off follow-up errors. The message reads errors[0] only when
    // there is one, and the ASSERT keeps an empty list from reaching the lines below.
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0]);
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, c.expected));
    EXPECT_TRUE(m.Inert());
    EXPECT_TRUE(m.reelInfo.empty()) << "nothing is built";

    // Frames, taps and spin requests run without effect.
    const float coins = f.user()->coins;
    f.h.Step(3);
    // A scene without a spin button skips the tap. The direct calls below go round the button, so
    // the machine itself has to refuse them.
    if (f.button(ButtonInfo::FunctionType::Spin)) f.TapButton(ButtonInfo::FunctionType::Spin);
    f.h.Step(3);
    m.Spin(0);
    m.MaxBet();
    f.h.Step(60);
    EXPECT_FALSE(m.spinning);
    EXPECT_EQ(f.user()->coins, coins);
}

// A row uses options for what ReelOptions can express and configure for what must be changed on
// the machine itself, such as the objects of a line. The expected text is matched as a substring,
// so some rows give only the field's path. The crawling reels would need 15 / 0.1 = 150 s, against
// the 60 s allowed.
INSTANTIATE_TEST_SUITE_P(
    Reels, BrokenConfiguration,
    testing::Values(
        BrokenCase{"one kind", [](ReelOptions& o) { o.kinds.resize(1); }, nullptr,
                   "iconInfo: must hold at least two symbol kinds"},
        BrokenCase{"two cues", [](ReelOptions& o) { o.audioCues = 2; }, nullptr,
                   "audioInfo: must hold at least three sound cues"},
        BrokenCase{"short strips", [](ReelOptions& o) { o.iconsPerReel = 2; }, nullptr,
                   "iconsPerReel: must be at least 3, got 2"},
        BrokenCase{"shrinking strips", [](ReelOptions& o) { o.iconsPerReelDifference = -1; },
                   nullptr, "iconsPerReelDifference: must be 0 or more, got -1"},
        BrokenCase{"maxBet past the table", [](ReelOptions& o) { o.maxBet = 18; }, nullptr,
                   "maxBet: must be an index into betAmounts from 0 to 17, got 18"},
        BrokenCase{"negative maxBet", [](ReelOptions& o) { o.maxBet = -1; }, nullptr,
                   "maxBet: must be an index into betAmounts from 0 to 17, got -1"},
        BrokenCase{"no lines", [](ReelOptions& o) { o.lines = 0; }, nullptr,
                   "linesInfo.lineInfo: must hold at least one pay line"},
        BrokenCase{"line object with four segments", nullptr,
                   [](ScriptedReels& m) {
                       // Removing the child at index 4 leaves the four segments that the expected
                       // text reports.
                       platform::SceneObject* line = m.linesInfo.lineInfo[2].lineParent.get();
                       line->engine().Remove(line->Child(4));
                   },
                   "linesInfo.lineInfo[2].lineParent: the line object must have five segment "
                   "children, got 4"},
        BrokenCase{"line without object nor five cells", nullptr,
                   [](ScriptedReels& m) {
                       // The object has to go as well, because lineNumbers matter only for a line
                       // without one. Four cells are one short of the five reels.
                       m.linesInfo.lineInfo[0].lineParent = {};
                       m.linesInfo.lineInfo[0].lineNumbers = {1, 4, 7, 10};
                   },
                   "linesInfo.lineInfo[0].lineNumbers"},
        BrokenCase{"line cell outside the window", nullptr,
                   [](ScriptedReels& m) {
                       // The window has 15 cells, numbered 0 to 14, so 15 is the first number
                       // outside it.
                       m.linesInfo.lineInfo[3].lineParent = {};
                       m.linesInfo.lineInfo[3].lineNumbers = {1, 4, 7, 10, 15};
                   },
                   "linesInfo.lineInfo[3].lineNumbers"},
        BrokenCase{"four items", [](ReelOptions& o) { o.items = 4; }, nullptr,
                   "bonusInfo.bonusItemInfo: must hold at least 5 pick items"},
        BrokenCase{"prizes for fewer items",
                   [](ReelOptions& o) {
                       o.winningAmounts = {1, 2, 3};
                   },
                   nullptr, "bonusInfo.winningAmounts: must hold a prize for each of the 5"},
        BrokenCase{"item without object", nullptr,
                   [](ScriptedReels& m) { m.bonusInfo.bonusItemInfo[1].object = {}; },
                   "bonusInfo.bonusItemInfo[1].object"},
        BrokenCase{"no bonus music output", nullptr,
                   [](ScriptedReels& m) { m.bonusInfo.bonusBackground = {}; },
                   "bonusInfo.bonusBackground"},
        // Spins that could not end, and amounts past their bounds.
        BrokenCase{"reels that never move", [](ReelOptions& o) { o.spinSpeed = 0; }, nullptr,
                   "spinSpeed: must be above 0 (else the reels never arrive), got 0"},
        // Strips of 6 to 10 symbols 2 units high and an overshoot of 1: 15 units at 0.1 a second.
        BrokenCase{"reels that crawl", [](ReelOptions& o) { o.spinSpeed = 0.1f; }, nullptr,
                   "spinSpeed: must bring the longest strip to rest within 60 s (it travels 15 "
                   "units), got 0.1 units per second"},
        BrokenCase{"a frozen strip that may hold three scatters",
                   [](ReelOptions& o) {
                       // Three passes the plain minimum tested by "short strips", so this error
                       // can come only from the drawn Scatter. The difference of 0 keeps all five
                       // strips at three.
                       o.iconsPerReel = 3;
                       o.iconsPerReelDifference = 0;
                   },
                   nullptr, "iconsPerReel: must be at least 4 when Scatter symbols are drawn"},
        BrokenCase{"scatters so common that free spins never end",
                   [](ReelOptions& o) {
                       // The frequency is set before the erase, which moves the later kinds down
                       // by six and would make kScatter point at the wrong entry.
                       o.kinds[support::kScatter].frequency = common::Frequency::MostCommon;
                       o.kinds.erase(o.kinds.begin(), o.kinds.begin() + 6);
                   },
                   nullptr, "iconInfo: must make Scatter symbols rare enough"},
        BrokenCase{"a multiplier of 2^64",
                   [](ReelOptions& o) { o.kinds[support::kSeven].xFive = 18446744073709551616.0f; },
                   nullptr, "iconInfo[6].xFive: must be a multiplier from 0 to 10000 line bets"},
        BrokenCase{"a prize past the bound",
                   [](ReelOptions& o) {
                       // Only the fifth prize is past the bound, hence index 4 in the expected
                       // text.
                       o.winningAmounts = {5, 10, 15, 20, 1e6f};
                   },
                   nullptr, "bonusInfo.winningAmounts[4]: must be a prize from 0 to 10000"}),
    [](const testing::TestParamInfo<BrokenCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a case name, so "one kind"
        // becomes one_kind. Names must stay unique after this: two that differ only in punctuation
        // would clash.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        // The result becomes the last part of the test's full name, which is what a filter has to
        // match.
        return n;
    });

TEST(Validate, SoundConfigurationsPass) {
    // The fixture's own scene, a line that brings its own five cells instead of a line object,
    // and the smallest lists allowed.
    ReelOptions o;
    // With Scatter among the erased kinds, the strips of three set below are allowed, unlike in
    // the frozen strip case above.
    o.kinds.erase(o.kinds.begin() + 2, o.kinds.end() - 1);  // two kinds and the undrawn last
    o.audioCues = 3;
    o.iconsPerReel = 3;
    o.iconsPerReelDifference = 0;
    o.maxBet = 0;
    o.configure = [](ScriptedReels& m) {
        m.linesInfo.lineInfo[0].lineParent = {};
        // These are the middle row: cell 3 * r + 1 for reels 0 to 4.
        m.linesInfo.lineInfo[0].lineNumbers = {1, 4, 7, 10, 13};
    };
    ReelFixture f(o);
    EXPECT_TRUE(f.machine().Validate().empty());
    EXPECT_FALSE(f.machine().Inert());
    // Cues 3 to 7 are skipped without them; the spin still runs to its end.
    EXPECT_TRUE(f.SpinAndStop(9));
    // Reaching idle shows that whatever follows the spin also ends with this smallest set-up.
    EXPECT_TRUE(f.StepUntilIdle(60));
}

// Three unrelated fields are broken at once, so a check that stopped at its first error would fail
// here.
TEST(Validate, EveryBrokenFieldIsListed) {
    ReelOptions o;
    o.iconsPerReel = 1;
    o.audioCues = 0;
    o.items = 2;
    platform::LogCapture log;
    ReelFixture f(o);
    const auto errors = f.machine().Validate();
    ASSERT_EQ(errors.size(), 3u);
    // Each error must be in the log exactly once, counting both the set-up and the direct call to
    // Validate above.
    for (const std::string& e : errors)
        EXPECT_EQ(log.Count("VegasSlots on \"Vegas Reels\": " + e), 1u) << e;
}

}  // namespace
