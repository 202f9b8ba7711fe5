/*
 * Tests a machine's settings against the limits in common::bounds and against the conditions for a
 * spin to end, and returns the failures as text. CheckMachine passes one Errors list through the
 * group checks; a failed check adds an entry and the next one still runs, so a group has to guard
 * itself against input that an earlier one refused. The ending check turns the symbol frequencies
 * into a Scatter chance, and that into an expected number of free spins. Nothing is kept between
 * calls, and the settings are only read.
 */
#include "rules/machine_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>

#include "platform/object.h"
#include "rules/config_bounds.h"
#include "rules/symbol_draw.h"

namespace common {

namespace {

// A stream prints 10000 as "10000", where std::to_string would give "10000.000000".
std::string Number(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

std::string At(const std::string& field, size_t i) {
    return field + "[" + std::to_string(i) + "]";
}

class Errors {
  public:
    void Add(const std::string& field, const std::string& what) {
        list.push_back(field + ": " + what);
    }
    std::vector<std::string> list;
};

// Counts below six are spelled out, the rest stay digits: 1 gives "one bet", 64 gives "64 bets".
// The limit of 6 must match the length of kWords.
std::string Amount(size_t n, const char* one, const char* many) {
    static const char* const kWords[] = {"no", "one", "two", "three", "four", "five"};
    return (n < 6 ? std::string(kWords[n]) : std::to_string(n)) + " " + (n == 1 ? one : many);
}

// A list's entry count against its least and its most; `why` explains the least.
void Count(Errors& e, const std::string& field, size_t n, size_t least, size_t most,
           const char* one, const char* many, const std::string& why = {}) {
    // `why` lands between the amount and the count found: one kind reads "must hold at least two
    // symbol kinds (the last is never drawn), got 1".
    if (n < least)
        e.Add(field, "must hold at least " + Amount(least, one, many) + why + ", got " +
                         std::to_string(n));
    if (n > most)
        e.Add(field, "must hold at most " + Amount(most, one, many) + ", got " + std::to_string(n));
}

void Index(Errors& e, const char* field, std::optional<int> index, size_t bets) {
    // An unset index passes. The sign is tested before the cast, since a negative int would turn
    // into a huge size_t. With no bets at all, any index that is set fails.
    if (!index || (*index >= 0 && static_cast<size_t>(*index) < bets)) return;
    e.Add(field, "must be an index into betAmounts from 0 to " +
                     std::to_string(static_cast<int>(bets) - 1) + ", got " +
                     std::to_string(*index));
}

void CheckKinds(Errors& e, const MachineSettings& s) {
    Count(e, "iconInfo", s.iconInfo.size(), 2, bounds::kMaxKinds, "symbol kind", "symbol kinds",
          " (the last is never drawn)");
    static const char* const kMultipliers[] = {"xTwo", "xThree", "xFour", "xFive"};
    for (size_t k = 0; k < s.iconInfo.size(); ++k) {
        const IconInfo& kind = s.iconInfo[k];
        // The enum is checked as a plain int because it can carry a number that names no
        // frequency.
        const int frequency = static_cast<int>(kind.frequency);
        if (frequency < 0 || frequency > 3)
            e.Add(
                At("iconInfo", k) + ".frequency",
                "must be MostCommon, Common, LessCommon or Rare, got " + std::to_string(frequency));
        const float x[] = {kind.xTwo, kind.xThree, kind.xFour, kind.xFive};
        // The range test is written as a negated "inside", so a NaN, which fails both comparisons,
        // is refused too.
        for (int m = 0; m < 4; ++m)
            if (!(x[m] >= 0 && x[m] <= bounds::kMaxMultiplier))
                e.Add(At("iconInfo", k) + "." + kMultipliers[m],
                      "must be a multiplier from 0 to " + Number(bounds::kMaxMultiplier) +
                          " line bets, got " + Number(x[m]));
    }
}

// A spin must end: reels that arrive, cascades that run out of wins, free spins that run out.
void CheckEnding(Errors& e, const MachineSettings& s) {
    // With no kinds at all, size() - 1 below would wrap around; CheckKinds has already reported a
    // list this short.
    if (s.iconInfo.size() < 2 || s.allowEndlessSpins) return;
    const auto drawn = s.iconInfo.first(s.iconInfo.size() - 1);  // the last kind is never drawn
    auto count = [&](IconType t) {
        return std::count_if(drawn.begin(), drawn.end(),
                             [t](const IconInfo& k) { return k.iconType == t; });
    };
    // The Wild count only goes into the message; the cascade test rests on the other three.
    const auto normal = count(IconType::Normal), wild = count(IconType::Wild);
    const auto scatter = count(IconType::Scatter), bonus = count(IconType::Bonus);
    // A window whose first column holds a Scatter or Bonus, or two Normal kinds side by side,
    // wins nothing; with none of those every window wins and the cascade goes on for ever.
    if (s.kind == MachineKind::Drop && normal < 2 && scatter + bonus == 0)
        e.Add("iconInfo",
              "must draw two Normal kinds, or a Scatter or Bonus kind, among all but the last "
              "(else every window wins and a cascade never ends), got " +
                  std::to_string(normal) + " Normal and " + std::to_string(wild) + " Wild");
    // A frequency out of range gives a chance of 0 here, so both Scatter tests below stay quiet
    // and only CheckKinds reports it.
    const double chance = ScatterChance(s.iconInfo);
    const double f = FreeSpinsPerSpin(chance);
    if (f >= 1)
        e.Add("iconInfo",
              "must make Scatter symbols rare enough that a spin awards less than one free spin "
              "on average (else free spins never end), got " +
                  Number(f));
    if (s.kind == MachineKind::Reel && s.iconsPerReel == 3 && chance > 0)
        e.Add("iconsPerReel",
              "must be at least 4 when Scatter symbols are drawn (a strip of 3 never changes its "
              "window, and three Scatter symbols on it would win free spins for ever), got 3");
}

void CheckLines(Errors& e, const MachineSettings& s) {
    Count(e, "linesInfo.lineInfo", s.lines.size(), 1, bounds::kMaxLines, "pay line", "pay lines");
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const LineInfo& line = s.lines[i];
        if (line.lineParent) continue;  // set-up gives it the cells of its rows
        const std::string field = At("linesInfo.lineInfo", i) + ".lineNumbers";
        const size_t n = line.lineNumbers.size();
        // These are the counts BuildLineCells accepts; with any other it throws.
        if (n != 0 && n != 5) {
            e.Add(field,
                  "must hold five cells of the window (0 to 14), or none to follow LineNumbers, "
                  "got " +
                      std::to_string(n));
            // With the wrong number of cells, their values are not worth a second error.
            continue;
        }
        // Cells are numbered 3 x reel + row, so row 2 of reel 4 is cell 14, the last one. An empty
        // list passes through without a step.
        for (size_t r = 0; r < n; ++r)
            if (line.lineNumbers[r] < 0 || line.lineNumbers[r] > 14)
                e.Add(At(field, r), "must be a cell of the window from 0 to 14, got " +
                                        std::to_string(line.lineNumbers[r]));
    }
}

void CheckBets(Errors& e, const MachineSettings& s) {
    Count(e, "betAmounts", s.betAmounts.size(), 1, bounds::kMaxBets, "bet", "bets");
    // Range comes first, and a NaN fails it. Then the bet must equal its own rounding exactly:
    // 0.125 rounds to 0.13 and is refused, since pays are worked out from the bet as it stands.
    for (size_t i = 0; i < s.betAmounts.size(); ++i)
        if (!(s.betAmounts[i] >= bounds::kMinBet && s.betAmounts[i] <= bounds::kMaxBet))
            e.Add(At("betAmounts", i), "must be a bet from " + Number(bounds::kMinBet) + " to " +
                                           Number(bounds::kMaxBet) + " coins per line, got " +
                                           Number(s.betAmounts[i]));
        else if (ToHundredths(s.betAmounts[i]) != s.betAmounts[i])
            e.Add(At("betAmounts", i),
                  "must be a whole number of hundredths of a coin, got " + Number(s.betAmounts[i]));
    Index(e, "maxBet", s.maxBet, s.betAmounts.size());
    Index(e, "currentBet", s.currentBet, s.betAmounts.size());
}

// The tallest drawn symbol, in scene units: a reel travels in steps of it.
double SymbolHeight(const MachineSettings& s) {
    double h = 0;
    // Writing k + 1 < size() leaves out the last kind and also copes with an empty list, where
    // size() - 1 would wrap. Kinds without a sprite add nothing, and fabs lets a negative scale
    // count by its size.
    for (size_t k = 0; k + 1 < s.iconInfo.size(); ++k)
        if (const auto& sprite = s.iconInfo[k].sprite)
            h = std::max(h, std::fabs(double(sprite->SizeInUnits().y) * s.iconSize));
    return h;
}

void CheckReels(Errors& e, const MachineSettings& s) {
    if (s.iconsPerReel < 3)
        e.Add("iconsPerReel", "must be at least 3, got " + std::to_string(s.iconsPerReel));
    else if (s.iconsPerReel > bounds::kMaxStripLength)
        e.Add("iconsPerReel", "must be at most " + std::to_string(bounds::kMaxStripLength) +
                                  ", got " + std::to_string(s.iconsPerReel));
    // A shorter strip further right would let reel 4 arrive first and end the spin early.
    if (s.iconsPerReelDifference < 0)
        e.Add("iconsPerReelDifference",
              "must be 0 or more, got " + std::to_string(s.iconsPerReelDifference));
    // Computed in 64 bits because four times a large difference can overflow an int. With
    // iconsPerReel 10 and a difference of 5, the longest strip has 30 symbols.
    const int64_t longest = int64_t{s.iconsPerReel} + 4 * int64_t{s.iconsPerReelDifference};
    // False once either strip setting has been refused, so the length and travel tests do not add
    // errors that merely follow from it.
    const bool stripsFine = s.iconsPerReel >= 3 && s.iconsPerReel <= bounds::kMaxStripLength &&
                            s.iconsPerReelDifference >= 0;
    if (stripsFine && longest > bounds::kMaxStripLength)
        e.Add("iconsPerReelDifference",
              "must keep the longest strip (iconsPerReel + 4 x iconsPerReelDifference) at most " +
                  std::to_string(bounds::kMaxStripLength) + " symbols, got " +
                  std::to_string(longest));

    if (s.spinSpeed) {
        const double speed = *s.spinSpeed;
        // Negated so that a NaN speed is refused as well; this also keeps zero out of the division
        // below.
        if (!(speed > 0)) {
            e.Add("spinSpeed",
                  "must be above 0 (else the reels never arrive), got " + Number(speed));
        } else if (stripsFine && longest <= bounds::kMaxStripLength) {
            // Three symbols fill the window, so the strip travels the rest plus the overshoot.
            // With 30 symbols 2 units high and a rebound of 1, that is 27 x 2 + 1 = 55 units: 55 s
            // at speed 1 passes, 110 s at speed 0.5 does not.
            const double travel =
                double(longest - 3) * SymbolHeight(s) + std::max(0, s.reboundAmount);
            if (travel / speed > bounds::kMaxSpinSeconds)
                e.Add("spinSpeed", "must bring the longest strip to rest within " +
                                       Number(bounds::kMaxSpinSeconds) + " s (it travels " +
                                       Number(travel) + " units), got " + Number(speed) +
                                       " units per second");
        }
    }

    // The prize count is compared only once pickItems is known to be in range, so its cast to
    // size_t cannot wrap. Having more prizes than items is allowed.
    if (s.pickItems < 0 || static_cast<size_t>(s.pickItems) > bounds::kMaxPickItems)
        e.Add("bonusInfo.bonusItemInfo", "must hold from 0 to " +
                                             std::to_string(bounds::kMaxPickItems) +
                                             " pick items, got " + std::to_string(s.pickItems));
    else if (s.winningAmounts.size() < static_cast<size_t>(s.pickItems))
        e.Add("bonusInfo.winningAmounts", "must hold a prize for each of the " +
                                              std::to_string(s.pickItems) + " pick items, got " +
                                              std::to_string(s.winningAmounts.size()));
    // Tested apart from the chain above, since the list can be too long whatever pickItems says.
    if (s.winningAmounts.size() > bounds::kMaxPickItems)
        e.Add("bonusInfo.winningAmounts",
              "must hold at most " + std::to_string(bounds::kMaxPickItems) + " prizes, got " +
                  std::to_string(s.winningAmounts.size()));
    for (size_t i = 0; i < s.winningAmounts.size(); ++i)
        if (!(s.winningAmounts[i] >= 0 && s.winningAmounts[i] <= bounds::kMaxPrize))
            e.Add(At("bonusInfo.winningAmounts", i),
                  "must be a prize from 0 to " + Number(bounds::kMaxPrize) + " line bets, got " +
                      Number(s.winningAmounts[i]));
}

}  // namespace

// The order of the calls sets the order of the messages. The reel fields are read for a reel
// machine only, so a drop machine may leave them at their defaults; CheckEnding applies to both
// kinds.
std::vector<std::string> CheckMachine(const MachineSettings& s) {
    Errors e;
    CheckKinds(e, s);
    CheckLines(e, s);
    CheckBets(e, s);
    if (s.kind == MachineKind::Reel) CheckReels(e, s);
    CheckEnding(e, s);
    return e.list;
}

// Expected value over a binomial count: the chance of exactly n Scatter cells among 15, times the
// free spins n of them win. With q = 0.1 the sum is about 0.94, with q = 0.11 about 1.21, so the
// limit of 1 lies between them.
double FreeSpinsPerSpin(double q) {
    constexpr int kCells = 15;
    double f = 0, ways = 1;  // ways = C(15, n)
    for (int n = 0; n <= kCells; ++n) {
        // Each binomial coefficient comes from the one before (1, 15, 105, 455, ...), so this step
        // must also run for the counts too low to win anything.
        if (n > 0) ways = ways * (kCells - n + 1) / n;
        if (n >= kScattersForFreeSpins)
            f += ways * std::pow(q, n) * std::pow(1 - q, kCells - n) * FreeSpinsForScatters(n);
    }
    return f;
}

// Adds up the draw probabilities of the Scatter kinds; one draw gives a single kind, so the
// chances simply add.
double ScatterChance(std::span<const IconInfo> kinds) {
    SymbolDraw draw;
    // Building the draw throws on a frequency it cannot use. Catching that here lets CheckMachine
    // go on and return its full list of errors instead of ending in an exception.
    try {
        draw = SymbolDraw(kinds);
    } catch (const std::invalid_argument&) {
        return 0;  // a frequency that is no frequency: refused on its own
    }
    double p = 0;
    for (size_t k = 0; k < kinds.size(); ++k)
        if (kinds[k].iconType == IconType::Scatter) p += draw.Probability(static_cast<int>(k));
    return p;
}

}  // namespace common
