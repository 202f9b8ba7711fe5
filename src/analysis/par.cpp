#include "analysis/par.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "reels/reel_rules.h"

namespace analysis {

using common::IconType;
using common::KindRule;
using common::LineCells;
using common::MachineKind;
using common::PayoutOutcome;

namespace {

double Binomial(int n, int k, double p) {
    double c = 1;
    for (int i = 0; i < k; ++i)
        c = c * (n - i) / (i + 1);
    return c * std::pow(p, k) * std::pow(1 - p, n - k);
}

std::vector<int> DrawableKinds(const MachineModel& m) {
    std::vector<int> kinds;
    for (size_t k = 0; k < m.drawChance.size(); ++k)
        if (m.drawChance[k] > 0) kinds.push_back(static_cast<int>(k));
    return kinds;
}

// --- line pays -----------------------------------------------------------------------------------

struct LineDistribution {
    double mean = 0;                 ///< coins per spin
    std::vector<double> meanByKind;  ///< coins per spin, by line symbol
    double max = 0;                  ///< coins
    int maxKind = -1, maxRun = 0;
};

// Every assignment of kinds to the line's distinct cells, each evaluated by the shared rule on a
// window where only those cells matter. Lines with the same pattern of repeated cells have the
// same distribution (cells are independent and alike), so each pattern is enumerated once.
LineDistribution EnumerateLine(const MachineModel& m, const LineCells& line) {
    std::vector<int> distinct;
    for (int c : line.cells)
        if (std::find(distinct.begin(), distinct.end(), c) == distinct.end()) distinct.push_back(c);
    const std::vector<int> kinds = DrawableKinds(m);
    const size_t K = kinds.size();

    LineDistribution d;
    d.meanByKind.assign(m.iconInfo.size(), 0.0);
    std::vector<int> window(kWindowCells, kinds[0]);
    std::vector<size_t> digit(distinct.size(), 0);
    const LineCells lines[1] = {line};
    PayoutOutcome out;
    for (;;) {
        double p = 1;
        for (size_t i = 0; i < distinct.size(); ++i) {
            window[distinct[i]] = kinds[digit[i]];
            p *= m.drawChance[kinds[digit[i]]];
        }
        common::EvaluatePayout(window, m.rules, lines, 1, m.order, m.lineBet, MachineKind::Reel,
                               out);
        const common::LineOutcome& r = out.lines[0];
        if (r.winningValue > 0) {
            d.mean += p * r.winningValue;
            d.meanByKind[r.lineSymbol] += p * r.winningValue;
            if (r.winningValue > d.max) {
                d.max = r.winningValue;
                d.maxKind = r.lineSymbol;
                d.maxRun = r.runLength;
            }
        }
        size_t i = 0;
        while (i < digit.size() && ++digit[i] == K)
            digit[i++] = 0;
        if (i == digit.size()) break;
    }
    return d;
}

std::vector<int> RepeatPattern(const LineCells& line) {
    std::vector<int> pattern;
    for (int c : line.cells)
        pattern.push_back(static_cast<int>(std::find(line.cells.begin(), line.cells.end(), c) -
                                           line.cells.begin()));
    return pattern;
}

// --- pick game -----------------------------------------------------------------------------------

// The bonus count of a window depends only on which cells hold a Bonus symbol, so one
// representative Bonus kind and one other kind stand for all.
std::vector<double> PickCountChance(const MachineModel& m, double bonusChance) {
    std::vector<double> chance(6, 0.0);
    if (bonusChance <= 0) return chance;
    int bonusKind = -1, otherKind = -1;
    for (int k : DrawableKinds(m)) {
        if (m.iconInfo[k].iconType == IconType::Bonus) {
            if (bonusKind < 0) bonusKind = k;
        } else if (otherKind < 0) {
            otherKind = k;
        }
    }
    if (otherKind < 0) otherKind = bonusKind;
    std::vector<int> window(kWindowCells);
    PayoutOutcome out;
    for (unsigned pattern = 0; pattern < (1u << kWindowCells); ++pattern) {
        int bonuses = 0;
        for (int c = 0; c < kWindowCells; ++c) {
            const bool bonus = (pattern >> c) & 1u;
            window[c] = bonus ? bonusKind : otherKind;
            bonuses += bonus;
        }
        if (bonuses < common::kBonusesForPickGame) continue;
        common::EvaluatePayout(window, m.rules, m.lines, m.lineCount, m.order, m.lineBet,
                               MachineKind::Reel, out);
        if (out.bonusState <= 0) continue;
        const int picks = reels::PicksOf(out.bonusState, m.pickItems);
        if (static_cast<size_t>(picks) >= chance.size()) chance.resize(picks + 1, 0.0);
        chance[picks] +=
            std::pow(bonusChance, bonuses) * std::pow(1 - bonusChance, kWindowCells - bonuses);
    }
    return chance;
}

// --- hit frequency -------------------------------------------------------------------------------

// The window is walked cell by cell in reading order; the state holds, for every line, what its
// cells so far make of it. A line that is sure to pay moves its chance into the hit total, a line
// that cannot pay any more is dead, so few states stay alive beyond the second reel.
class HitWalk {
  public:
    explicit HitWalk(const MachineModel& m) : m_(m) {
        for (int j = 0; j < m.lineCount; ++j) {
            const LineCells& line = m.lines[j];
            for (int r = 0; r < kReels; ++r)
                if (line.cells[r] / kRows != r)
                    throw AnalysisError(m.name + ": pay line " + std::to_string(j + 1) +
                                        " does not have one cell per reel; its hit frequency "
                                        "cannot be worked out exactly");
            bool seen = false;
            for (const LineCells& u : lines_)
                seen = seen || u.cells == line.cells;
            if (!seen) lines_.push_back(line);
        }
        kinds_ = DrawableKinds(m);
        if (m.iconInfo.size() + 2 > kPending) throw AnalysisError(m.name + ": too many kinds");
    }

    double Run() {
        std::unordered_map<std::string, double> states, next;
        states.emplace(std::string(lines_.size(), static_cast<char>(kStart)), 1.0);
        double hit = 0;
        std::map<std::string, double> outcomes;
        std::string codes;
        for (int p = 0; p < kReels; ++p) {
            const int reel = m_.order == common::PayoutOrder::fromLeft ? p : kReels - 1 - p;
            for (int row = 0; row < kRows; ++row) {
                const int cell = kRows * reel + row;
                std::vector<size_t> through;
                for (size_t l = 0; l < lines_.size(); ++l)
                    if (lines_[l].cells[reel] == cell) through.push_back(l);
                next.clear();
                for (const auto& [state, chance] : states) {
                    bool live = false;
                    for (size_t l : through)
                        live = live || state[l] != kDead;
                    if (!live) {
                        next[state] += chance;
                        continue;
                    }
                    // Kinds that leave the lines through this cell in the same codes are merged
                    // before they reach the state table.
                    outcomes.clear();
                    for (int x : kinds_) {
                        codes.clear();
                        bool hits = false;
                        for (size_t l : through) {
                            const uint8_t c = Step(static_cast<uint8_t>(state[l]), p, x);
                            hits = hits || c == kHit;
                            codes.push_back(static_cast<char>(c));
                        }
                        const double q = chance * m_.drawChance[x];
                        if (hits) {
                            hit += q;
                        } else {
                            outcomes[codes] += q;
                        }
                    }
                    for (const auto& [c, q] : outcomes) {
                        std::string s = state;
                        for (size_t i = 0; i < through.size(); ++i)
                            s[through[i]] = c[i];
                        next[s] += q;
                    }
                }
                states.swap(next);
            }
        }
        return hit;
    }

  private:
    static constexpr uint8_t kDead = 0;       // cannot pay any more
    static constexpr uint8_t kAlive = 1;      // kAlive + s: read for Normal kind s, run unbroken
    static constexpr uint8_t kPending = 128;  // kPending + w: wilds only so far, the first is w
    static constexpr uint8_t kHit = 254;
    static constexpr uint8_t kStart = 255;

    IconType Type(int kind) const { return m_.iconInfo[kind].iconType; }
    float Pay(int kind, int run) const { return m_.rules[kind].pay[run] * m_.lineBet; }
    uint8_t Final(int kind, int run) const { return Pay(kind, run) > 0 ? kHit : kDead; }

    // Read for `kind` with `run` cells matched: settled at once when every ending left pays, or
    // none does.
    uint8_t Settle(int kind, int run) const {
        if (run == kReels) return Final(kind, run);
        bool anyPays = false, allPay = true;
        for (int n = run; n <= kReels; ++n) {
            const bool pays = Pay(kind, n) > 0;
            anyPays = anyPays || pays;
            allPay = allPay && pays;
        }
        if (allPay) return kHit;
        if (!anyPays) return kDead;
        return static_cast<uint8_t>(kAlive + kind);
    }

    // The line's reading position p (p cells read) meets kind x.
    uint8_t Step(uint8_t code, int p, int x) const {
        const IconType t = Type(x);
        if (code == kDead) return kDead;
        if (code == kStart) {
            if (t == IconType::Normal) return Settle(x, 1);
            if (t == IconType::Wild) return static_cast<uint8_t>(kPending + x);
            return kDead;  // read for a Scatter or Bonus kind: never pays
        }
        if (code >= kPending) {
            const int w = code - kPending;
            if (t == IconType::Wild) return p + 1 == kReels ? Final(w, kReels) : code;
            if (t == IconType::Normal) return Settle(x, p + 1);
            return Final(w, p);  // a Scatter or Bonus ends the look-ahead: read for the wild
        }
        const int s = code - kAlive;
        if (x == s || t == IconType::Wild) return Settle(s, p + 1);
        return Final(s, p);
    }

    const MachineModel& m_;
    std::vector<LineCells> lines_;
    std::vector<int> kinds_;
};

}  // namespace

double FreeSpinsPerSpin(const MachineModel& model) {
    const double q = model.TypeChance(IconType::Scatter);
    double f = 0;
    for (int n = common::kScattersForFreeSpins; n <= kWindowCells; ++n)
        f += Binomial(kWindowCells, n, q) * common::FreeSpinsForScatters(n);
    return f;
}

double HitFrequency(const MachineModel& model) {
    return HitWalk(model).Run();
}

ParReport ComputePar(const MachineModel& m) {
    ParReport r = ParFigures(m);
    if (r.freeSpinsPerSpin >= 1)
        throw AnalysisError(m.name + ": free spins never end: a spin awards " +
                            std::to_string(r.freeSpinsPerSpin) +
                            " free spins on average (F >= 1), so the return is unbounded; make "
                            "Scatter symbols rarer");
    return r;
}

ParReport ParFigures(const MachineModel& m) {
    if (!m.IsReel())
        throw AnalysisError(m.name +
                            ": par works out reel machines only; a drop machine's cascades "
                            "depend on every refill, so its figures come from `slots sim`");
    ParReport r;
    r.name = m.name;
    r.lineCount = m.lineCount;
    r.lineBet = m.lineBet;
    r.totalBet = m.totalBet;
    r.carriesWindow = m.CarriesWindow();
    for (int reel = 0; reel < kReels; ++reel)
        r.frozenWindow |= m.CarriedRows(reel) == kRows;

    // Scatters and free spins.
    r.scatterChancePerCell = m.TypeChance(IconType::Scatter);
    r.scatterCountChance.resize(kWindowCells + 1);
    for (int n = 0; n <= kWindowCells; ++n) {
        r.scatterCountChance[n] = Binomial(kWindowCells, n, r.scatterChancePerCell);
        if (common::FreeSpinsForScatters(n) >= 0)
            r.freeSpinAwardProbability += r.scatterCountChance[n];
    }
    r.freeSpinsPerSpin = FreeSpinsPerSpin(m);
    r.freeSpinsPerAward =
        r.freeSpinAwardProbability > 0 ? r.freeSpinsPerSpin / r.freeSpinAwardProbability : 0;

    // Line pays.
    std::map<std::vector<int>, LineDistribution> byPattern;
    std::vector<double> kindCoins(m.iconInfo.size(), 0.0);
    double lineCoins = 0;
    for (int j = 0; j < m.lineCount; ++j) {
        const std::vector<int> pattern = RepeatPattern(m.lines[j]);
        auto it = byPattern.find(pattern);
        if (it == byPattern.end())
            it = byPattern.emplace(pattern, EnumerateLine(m, m.lines[j])).first;
        const LineDistribution& d = it->second;
        lineCoins += d.mean;
        for (size_t k = 0; k < kindCoins.size(); ++k)
            kindCoins[k] += d.meanByKind[k];
        if (d.max > r.maxLineWin * m.lineBet) {
            r.maxLineWin = d.max / m.lineBet;
            r.maxLineWinKind = d.maxKind;
            r.maxLineWinRun = d.maxRun;
        }
    }
    r.lineRtp = lineCoins / m.totalBet;
    for (size_t k = 0; k < kindCoins.size(); ++k) {
        if (kindCoins[k] <= 0) continue;
        r.kindShares.push_back({static_cast<int>(k), m.iconInfo[k].Name, kindCoins[k] / m.totalBet,
                                lineCoins > 0 ? kindCoins[k] / lineCoins : 0});
    }
    std::sort(r.kindShares.begin(), r.kindShares.end(),
              [](const KindShare& a, const KindShare& b) { return a.rtp > b.rtp; });
    r.hitFrequency = HitFrequency(m);

    // Pick game: each pick is worth the mean multiplier when the prizes' arrangement is uniform.
    r.bonusChancePerCell = m.TypeChance(IconType::Bonus);
    r.pickCountChance = PickCountChance(m, r.bonusChancePerCell);
    if (!m.winningAmounts.empty())
        r.meanMultiplier = std::accumulate(m.winningAmounts.begin(), m.winningAmounts.end(), 0.0) /
                           static_cast<double>(m.winningAmounts.size());
    double picks = 0;
    for (size_t n = 0; n < r.pickCountChance.size(); ++n) {
        r.pickGameProbability += r.pickCountChance[n];
        picks += static_cast<double>(n) * r.pickCountChance[n];
    }
    r.pickRtp = picks * r.meanMultiplier * m.lineBet / m.totalBet;

    if (r.freeSpinsPerSpin < 1) {
        r.rtp = (r.lineRtp + r.pickRtp) / (1 - r.freeSpinsPerSpin);
        r.freeSpinsRtp = r.rtp - r.lineRtp - r.pickRtp;
    } else {
        r.rtp = r.freeSpinsRtp = std::numeric_limits<double>::infinity();
    }
    return r;
}

}  // namespace analysis
