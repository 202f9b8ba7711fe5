// The one configuration check of both machines: every requirement names its field, the bounds
// of sizes and money hold, and no configuration passes under which a spin could not end.
#include "rules/machine_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "rules/config_bounds.h"
#include "support/kinds.h"

namespace {

using common::Frequency;
using common::IconInfo;
using common::IconType;
using common::MachineKind;

// A kind that pays 5 line bets for three unless told otherwise.
IconInfo Kind(IconType type, Frequency frequency, float x3 = 5) {
    return support::Kind("", type, frequency, 0, x3);
}

// A sound reel machine, held in plain lists that the cases spoil.
struct Config {
    // Check() copies this over settings.kind, so a case picks the machine kind here. A value
    // written straight to settings.kind would be lost.
    MachineKind kind = MachineKind::Reel;
    // Seven of these eight can be drawn, since the last kind never is. Cases rely on the
    // positions: index 3 is the Scatter that one accepted case erases, and cutting the list to two
    // leaves two Normal kinds of which just the first is drawn.
    std::vector<IconInfo> kinds = {Kind(IconType::Normal, Frequency::MostCommon),
                                   Kind(IconType::Normal, Frequency::Common),
                                   Kind(IconType::Wild, Frequency::Rare),
                                   Kind(IconType::Scatter, Frequency::Rare, 0),
                                   Kind(IconType::Bonus, Frequency::Rare, 0),
                                   Kind(IconType::Normal, Frequency::MostCommon),
                                   Kind(IconType::Normal, Frequency::MostCommon),
                                   Kind(IconType::Normal, Frequency::MostCommon)};
    std::vector<common::LineInfo> lines = std::vector<common::LineInfo>(9);
    // The default table has 18 entries, so 17 is its last index. The cases that write bets[17] or
    // expect "from 0 to 17" depend on that length.
    std::vector<double> bets = common::DefaultBetAmounts();
    // One prize for each of the five pick items set in the constructor. Shortening this list
    // without lowering pickItems is a fault of its own.
    std::vector<float> prizes = {5, 10, 15, 20, 25};
    // Cases set the plain fields here directly, but the kind and the four lists go through the
    // members above, which overwrite their counterparts in Check().
    common::MachineSettings settings;

    Config() {
        settings.maxBet = 17;
        // With a difference of 1 the longest strip is 6 + 4 x 1 = 10 symbols, far below the bound
        // of 1000. Six also clears the minimum of 4 that applies while a Scatter can be drawn.
        settings.iconsPerReel = 6;
        settings.iconsPerReelDifference = 1;
        settings.spinSpeed = 40;
        settings.reboundAmount = 1;
        settings.pickItems = 5;
    }
    // Assembles the settings at the last moment, after a case has spoiled the lists, and returns
    // the error texts. An empty result means the configuration was accepted.
    std::vector<std::string> Check() {
        settings.kind = kind;
        settings.iconInfo = kinds;
        settings.lines = lines;
        settings.betAmounts = bets;
        settings.winningAmounts = prizes;
        return common::CheckMachine(settings);
    }
};

// One row of a table: a name, a change to a fresh sound machine, and the expected outcome. Both
// the refused and the accepted tables use it.
struct Case {
    const char* what;
    std::function<void(Config&)> spoil;
    // Compared as a prefix, so a text may stop at "got" where the figure after it is not pinned.
    // The accepted cases leave it empty and never read it.
    const char* error;  // the one error starts with this
};

// A power of two, so a float holds it exactly. Six significant digits turn it into the 1.84467e+19
// expected below.
const float kHuge = 18446744073709551616.0f;  // 2^64
// Each ordered comparison with NaN is false, so a check that only asks "below the minimum or above
// the maximum" would let it pass. The NaN cases guard against that.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each row may break one rule only, because the test demands exactly one error. When a change
// would upset a second field as well, the row has to put that field right too.
const Case kRefused[] = {
    // Sizes: every list and strip of a machine has its bound.
    {"a strip of a billion symbols", [](Config& c) { c.settings.iconsPerReel = 1'000'000'000; },
     "iconsPerReel: must be at most 1000, got 1000000000"},
    {"strips growing by a hundred million",
     [](Config& c) { c.settings.iconsPerReelDifference = 100'000'000; },
     "iconsPerReelDifference: must keep the longest strip (iconsPerReel + 4 x "
     "iconsPerReelDifference) at most 1000 symbols, got 400000006"},
    {"65 kinds",
     [](Config& c) { c.kinds.resize(65, Kind(IconType::Normal, Frequency::MostCommon)); },
     "iconInfo: must hold at most 64 symbol kinds"},
    {"one kind", [](Config& c) { c.kinds.resize(1); },
     "iconInfo: must hold at least two symbol kinds (the last is never drawn), got 1"},
    {"65 lines", [](Config& c) { c.lines.resize(65); },
     "linesInfo.lineInfo: must hold at most 64 pay lines, got 65"},
    {"no lines", [](Config& c) { c.lines.clear(); },
     "linesInfo.lineInfo: must hold at least one pay line, got 0"},
    {"65 bets", [](Config& c) { c.bets.resize(65, 1.0f); },
     "betAmounts: must hold at most 64 bets, got 65"},
    {"65 pick items", [](Config& c) { c.settings.pickItems = 65; },
     "bonusInfo.bonusItemInfo: must hold from 0 to 64 pick items, got 65"},
    {"65 prizes", [](Config& c) { c.prizes.resize(65, 1.0f); },
     "bonusInfo.winningAmounts: must hold at most 64 prizes, got 65"},
    {"fewer prizes than items", [](Config& c) { c.prizes.resize(3); },
     "bonusInfo.winningAmounts: must hold a prize for each of the 5 pick items, got 3"},
    // Lines hold five cells of the window, or none.
    {"a line of four cells",
     [](Config& c) {
         // Four cells, each inside the window, so it is the length of the list that is refused and
         // no single cell.
         c.lines[2].lineNumbers = {1, 4, 7, 10};
     },
     "linesInfo.lineInfo[2].lineNumbers: must hold five cells of the window (0 to 14), or none "
     "to follow LineNumbers, got 4"},
    {"a cell past the window",
     [](Config& c) {
         // The window has fifteen cells numbered from 0, so 15 is the first number past it. The
         // error names both the line and the position within it.
         c.lines[3].lineNumbers = {1, 4, 7, 10, 15};
     },
     "linesInfo.lineInfo[3].lineNumbers[4]: must be a cell of the window from 0 to 14, got 15"},
    {"a negative cell",
     [](Config& c) {
         c.lines[0].lineNumbers = {-1, 4, 7, 10, 13};
     },
     "linesInfo.lineInfo[0].lineNumbers[0]: must be a cell of the window from 0 to 14, got -1"},
    // Money: multipliers, bets and prizes within their bounds.
    {"xFive of 2^64", [](Config& c) { c.kinds[1].xFive = kHuge; },
     "iconInfo[1].xFive: must be a multiplier from 0 to 10000 line bets, got 1.84467e+19"},
    {"a negative xTwo", [](Config& c) { c.kinds[0].xTwo = -1; },
     "iconInfo[0].xTwo: must be a multiplier from 0 to 10000 line bets, got -1"},
    {"xThree not a number", [](Config& c) { c.kinds[0].xThree = kNaN; },
     "iconInfo[0].xThree: must be a multiplier from 0 to 10000 line bets, got nan"},
    {"a bet of a thousandth", [](Config& c) { c.bets[0] = 0.001; },
     "betAmounts[0]: must be a bet from 0.01 to 10000 coins per line, got 0.001"},
    {"a bet of a million", [](Config& c) { c.bets[17] = 1e6f; },
     "betAmounts[17]: must be a bet from 0.01 to 10000 coins per line, got 1e+06"},
    {"a bet of 0", [](Config& c) { c.bets[3] = 0; },
     "betAmounts[3]: must be a bet from 0.01 to 10000 coins per line, got 0"},
    {"a bet between hundredths", [](Config& c) { c.bets[2] = 0.125; },
     "betAmounts[2]: must be a whole number of hundredths of a coin, got 0.125"},
    {"no bets",
     [](Config& c) {
         c.bets.clear();
         // The sound machine's maxBet of 17 would point into an empty table. Without an index, the
         // missing bets are the one thing left to report.
         c.settings.maxBet.reset();
     },
     "betAmounts: must hold at least one bet, got 0"},
    {"a prize of a million", [](Config& c) { c.prizes[2] = 1e6f; },
     "bonusInfo.winningAmounts[2]: must be a prize from 0 to 10000 line bets, got 1e+06"},
    {"maxBet past the table", [](Config& c) { c.settings.maxBet = 18; },
     "maxBet: must be an index into betAmounts from 0 to 17, got 18"},
    {"currentBet below the table", [](Config& c) { c.settings.currentBet = -1; },
     "currentBet: must be an index into betAmounts from 0 to 17, got -1"},
    // Spins that could not end.
    {"reels that never move", [](Config& c) { c.settings.spinSpeed = 0; },
     "spinSpeed: must be above 0 (else the reels never arrive), got 0"},
    {"a spin speed that is no number", [](Config& c) { c.settings.spinSpeed = kNaN; },
     "spinSpeed: must be above 0 (else the reels never arrive), got nan"},
    {"a crawl of more than a minute",
     [](Config& c) {
         // The strip has 100 units to travel, which at 1 unit per second takes 100 s, past the
         // limit of 60. At the sound machine's speed of 40 the same way would take 2.5 s.
         c.settings.reboundAmount = 100;
         c.settings.spinSpeed = 1;
     },
     "spinSpeed: must bring the longest strip to rest within 60 s (it travels 100 units), got 1 "
     "units per second"},
    {"strips shorter than three", [](Config& c) { c.settings.iconsPerReel = 2; },
     "iconsPerReel: must be at least 3, got 2"},
    {"strips that shrink", [](Config& c) { c.settings.iconsPerReelDifference = -1; },
     "iconsPerReelDifference: must be 0 or more, got -1"},
    {"scatters so common that free spins never end",
     [](Config& c) {
         // The last kind is never drawn, so the draw is between a Scatter of weight 1 and a Normal
         // of weight 1/4: a chance of 1 / 1.25 = 0.8 per cell. FreeSpinsPerSpin already exceeds 1
         // at 0.2.
         c.kinds = {Kind(IconType::Scatter, Frequency::MostCommon, 0),
                    Kind(IconType::Normal, Frequency::Rare),
                    Kind(IconType::Normal, Frequency::Rare)};
     },
     "iconInfo: must make Scatter symbols rare enough that a spin awards less than one free spin "
     "on average (else free spins never end), got"},
    {"a frozen strip that may hold three scatters",
     [](Config& c) {
         // Three symbols satisfy the general minimum of 3, so the refusal comes from the stricter
         // minimum of 4 that a drawable Scatter brings. The same strip without its Scatter is
         // among the accepted cases.
         c.settings.iconsPerReel = 3;
         c.settings.iconsPerReelDifference = 0;
     },
     "iconsPerReel: must be at least 4 when Scatter symbols are drawn"},
    {"a drop machine drawing one kind",
     [](Config& c) {
         c.kind = MachineKind::Drop;
         // Two Normal kinds are listed but the last is never drawn, which leaves the "1 Normal and
         // 0 Wild" of the message.
         c.kinds = {Kind(IconType::Normal, Frequency::MostCommon),
                    Kind(IconType::Normal, Frequency::MostCommon)};
     },
     "iconInfo: must draw two Normal kinds, or a Scatter or Bonus kind, among all but the last "
     "(else every window wins and a cascade never ends), got 1 Normal and 0 Wild"},
    {"a drop machine drawing one kind and wilds",
     [](Config& c) {
         c.kind = MachineKind::Drop;
         // Wilds do not count as a second kind: the three drawable kinds are one Normal and two
         // Wilds, and a window of those still always wins.
         c.kinds = {Kind(IconType::Normal, Frequency::MostCommon),
                    Kind(IconType::Wild, Frequency::Rare), Kind(IconType::Wild, Frequency::Common),
                    Kind(IconType::Normal, Frequency::MostCommon)};
     },
     "iconInfo: must draw two Normal kinds, or a Scatter or Bonus kind, among all but the last "
     "(else every window wins and a cascade never ends), got 1 Normal and 2 Wild"},
};

// Runs once for each row of kRefused, so a failure names the row that caused it.
class Refused : public testing::TestWithParam<Case> {};

// Spoils a fresh Config and checks both the number of errors and the start of the text. The count
// is asserted first because errors[0] must not be read from an empty list.
TEST_P(Refused, WithOneErrorNamingTheField) {
    Config c;
    GetParam().spoil(c);
    const std::vector<std::string> errors = c.Check();
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "accepted" : errors[0] + " | ...");
    EXPECT_EQ(errors[0].rfind(GetParam().error, 0), 0u) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(Check, Refused, testing::ValuesIn(kRefused), [](const auto& info) {
    std::string n = info.param.what;
    // GoogleTest accepts only letters, digits and underscores in these names, and they must be
    // unique. "xFive of 2^64" becomes "xFive_of_2_64", so two descriptions must differ in more
    // than punctuation. The cast matters because isalnum is undefined for negative char values.
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// The counterpart of the refused table: values exactly on a bound, and machines that look like
// refused ones but differ in the point that matters. It catches a rule that is made too strict.
TEST(CheckMachine, AcceptsTheEdgesOfWhatRuns) {
    const Case accepted[] = {
        {"the sound machine", [](Config&) {}, ""},
        {"the largest strips",
         [](Config& c) {
             // 996 + 4 x 1 = 1000 symbols on the longest strip, exactly the most allowed.
             c.settings.iconsPerReel = 996;
             c.settings.iconsPerReelDifference = 1;
         },
         ""},
        {"a line that follows its rows", [](Config& c) { c.lines[0].lineNumbers.clear(); }, ""},
        {"a line of its own five cells",
         [](Config& c) {
             // Uses 0 and 14, the first and last cells of the window.
             c.lines[0].lineNumbers = {0, 4, 8, 10, 14};
         },
         ""},
        {"the bounds of money",
         [](Config& c) {
             // 0.01 has no exact binary form, so the whole-hundredths rule must accept the nearest
             // double. Note that a prize may be 0 while a bet may not.
             c.bets.front() = 0.01;
             c.bets.back() = 10'000;
             c.kinds[0].xFive = 10'000;
             c.prizes[0] = 10'000;
             c.prizes[1] = 0;
         },
         ""},
        {"a reel machine drawing one kind (its spins still end)",
         [](Config& c) { c.kinds.resize(2); }, ""},
        {"a frozen strip without scatters",
         [](Config& c) {
             // Removes the Scatter, the only one in the list, so the minimum strip length drops
             // from 4 to 3.
             c.kinds.erase(c.kinds.begin() + 3);
             c.settings.iconsPerReel = 3;
             c.settings.iconsPerReelDifference = 0;
         },
         ""},
        {"endless free spins, for the figures of the tools",
         [](Config& c) {
             c.kinds = {Kind(IconType::Scatter, Frequency::MostCommon, 0),
                        Kind(IconType::Normal, Frequency::Rare),
                        Kind(IconType::Normal, Frequency::Rare)};
             // The flag lifts two rules here: the limit on free spins per spin, and the minimum of
             // 4 symbols for a strip with Scatters.
             c.settings.iconsPerReel = 3;
             c.settings.allowEndlessSpins = true;
         },
         ""},
        {"an endless cascade, for the figures of the tools",
         [](Config& c) {
             c.kind = MachineKind::Drop;
             // Leaves one drawable Normal kind, the drop machine refused above. Only
             // allowEndlessSpins makes the difference.
             c.kinds.resize(2);
             c.settings.allowEndlessSpins = true;
         },
         ""},
        {"a drop machine whose cascades end on a Bonus",
         [](Config& c) {
             c.kind = MachineKind::Drop;
             // One Normal is drawn, as in the refused drop machines, but the Bonus beside it
             // allows windows that do not win, so a cascade can end.
             c.kinds = {Kind(IconType::Normal, Frequency::MostCommon),
                        Kind(IconType::Bonus, Frequency::Rare),
                        Kind(IconType::Normal, Frequency::MostCommon)};
         },
         ""},
        {"a drop machine with two plain kinds",
         [](Config& c) {
             c.kind = MachineKind::Drop;
             // The Wild stands last and is never drawn, which leaves two Normal kinds, just enough
             // for the rule.
             c.kinds = {Kind(IconType::Normal, Frequency::MostCommon),
                        Kind(IconType::Normal, Frequency::Rare),
                        Kind(IconType::Wild, Frequency::Common)};
         },
         ""},
        {"a drop machine ignores the reel fields",
         [](Config& c) {
             c.kind = MachineKind::Drop;
             // A reel machine would be refused for this speed, this strip length and the missing
             // prizes. None of them is checked for a drop machine.
             c.settings.spinSpeed = 0;
             c.settings.iconsPerReel = 0;
             c.prizes.clear();
         },
         ""},
    };
    for (const Case& tc : accepted) {
        SCOPED_TRACE(tc.what);
        // A new machine for each case, so that no change carries over to the next.
        Config c;
        tc.spoil(c);
        const std::vector<std::string> errors = c.Check();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

// Checking goes on after the first fault, so one run reports all the fields to mend.
TEST(CheckMachine, ListsEveryBrokenField) {
    Config c;
    // A length of 1 is below both the general minimum and the one for Scatters, yet the field is
    // reported once, as the count of three shows.
    c.settings.iconsPerReel = 1;
    c.settings.spinSpeed = 0;
    c.bets[5] = -2;
    const std::vector<std::string> errors = c.Check();
    ASSERT_EQ(errors.size(), 3u);
    // The errors come in the check's own order, with bets before strips and speed, not in the
    // order the fields were spoiled above.
    EXPECT_EQ(errors[0].rfind("betAmounts[5]:", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("iconsPerReel:", 0), 0u) << errors[1];
    EXPECT_EQ(errors[2].rfind("spinSpeed:", 0), 0u) << errors[2];
}

TEST(FreeSpinsPerSpin, FollowsTheAwardOfNScatters) {
    // No scatter wins nothing; fifteen win 15 x 13; one cell in five gives a chain that never
    // ends (the shipped reel machine stays far below 1).
    EXPECT_EQ(common::FreeSpinsPerSpin(0), 0.0);
    // At a chance of 1 all fifteen cells hold a Scatter, so the average is the full award: 15 x 13
    // = 195.
    EXPECT_DOUBLE_EQ(common::FreeSpinsPerSpin(1), 195.0);
    // At 0.2 a window holds 15 x 0.2 = 3 Scatters on average, and each spin brings more than one
    // further spin. At 0.02 it holds 0.3.
    EXPECT_GT(common::FreeSpinsPerSpin(0.2), 1.0);
    EXPECT_LT(common::FreeSpinsPerSpin(0.02), 0.02);
    // The chance of a Scatter is the draw's own: 1/4 kept of 1 + 1/4.
    const std::vector<IconInfo> kinds = {Kind(IconType::Normal, Frequency::MostCommon),
                                         Kind(IconType::Scatter, Frequency::Rare),
                                         Kind(IconType::Scatter, Frequency::MostCommon)};
    // The last Scatter is never drawn and must not count: 0.25 / 1.25 = 0.2. Counting it would
    // give 1.25 / 2.25, about 0.56.
    EXPECT_NEAR(common::ScatterChance(kinds), 0.2, 1e-6);
}

}  // namespace
