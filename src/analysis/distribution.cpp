#include "analysis/distribution.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/sim.h"
#include "reels/reel_rules.h"
#include "rules/payout.h"

namespace analysis {

using common::IconType;

std::string BandLabel(int band) {
    if (band == 0) return "0";
    const auto whole = [](double v) { return std::to_string(static_cast<long long>(v)); };
    const std::string lo = band == 1 ? "0" : whole(kBandEdges[band]);
    if (band == kBands - 1) return lo + "+";
    return lo + "-" + whole(kBandEdges[band + 1]);
}

double VolatilityIndex(double sd, double confidence) {
    // Two-sided normal quantiles: 90% of a normal lies within 1.645 sd of its mean, 95% within
    // 1.96.
    const double z = confidence >= 0.95 ? 1.959963984540054 : 1.6448536269514722;
    return z * sd;
}

namespace {

constexpr int kLineCells = 5;

// --- a line as an automaton ----------------------------------------------------------------------

// What a line pays depends on nothing but its kinds in reading order, so the shared evaluation of
// every assignment of drawn kinds, folded from the end, gives the fewest states a line can be in
// after each reading position that still tell apart every ending. A state whose endings all give
// the same outcome is settled: its pay is known before the line is read to its end.
class LineAutomaton {
  public:
    struct Outcome {
        double value = 0;  ///< line bets
        int bonus = 0;     ///< the line's Bonus count when it opens a pick game, else 0
        bool operator==(const Outcome&) const = default;
    };
    static constexpr int kUnsettled = -1;

    /// What the automaton tells apart: the line's pay, or the Bonus count of a line that opens
    /// a pick game.
    enum class Reads { Pay, Bonus };

    LineAutomaton(const MachineModel& m, const std::vector<int>& kinds, Reads reads)
        : k_(int(kinds.size())) {
        // One line, one cell per reel, read in the machine's order.
        std::vector<common::LineCells> line(1);
        for (int r = 0; r < kLineCells; ++r) {
            line[0].cells[r] = kRows * r;
            line[0].rows[r] = 0;
        }
        const bool fromLeft = m.order == common::PayoutOrder::fromLeft;
        std::vector<int> window(kWindowCells, kinds.front());
        common::PayoutOutcome out;
        int total = 1;
        for (int i = 0; i < kLineCells; ++i)
            total *= k_;
        std::vector<int> cls(total);
        for (int index = 0; index < total; ++index) {
            int rest = index;
            for (int i = 0; i < kLineCells; ++i) {
                const int reel = fromLeft ? i : kLineCells - 1 - i;
                window[kRows * reel] = kinds[rest % k_];
                rest /= k_;
            }
            common::EvaluatePayout(window, m.rules, line, 1, m.order, 1.0f,
                                   common::MachineKind::Reel, out);
            const common::LineOutcome& o = out.lines[0];
            const Outcome outcome =
                reads == Reads::Pay ? Outcome{o.winningValue, 0} : Outcome{0, out.bonusState};
            auto it = std::find(outcomes_.begin(), outcomes_.end(), outcome);
            if (it == outcomes_.end()) it = outcomes_.insert(outcomes_.end(), outcome);
            cls[index] = static_cast<int>(it - outcomes_.begin());
        }
        // Level 5: a state per outcome. Level i: prefixes of i kinds (the first kind is the
        // lowest digit) are alike when every next kind leads them to alike states.
        next_.assign(kLineCells, {});
        settled_.assign(kLineCells + 1, {});
        for (size_t o = 0; o < outcomes_.size(); ++o)
            settled_[kLineCells].push_back(static_cast<int>(o));
        int prefixes = total;
        for (int level = kLineCells - 1; level >= 0; --level) {
            prefixes /= k_;
            std::map<std::vector<int>, int> ids;
            std::vector<int> up(prefixes);
            for (int p = 0; p < prefixes; ++p) {
                std::vector<int> children(k_);
                for (int x = 0; x < k_; ++x)
                    children[x] = cls[p + prefixes * x];
                auto [it, fresh] = ids.emplace(children, static_cast<int>(ids.size()));
                if (fresh) {
                    next_[level].push_back(children);
                    int settled = settled_[level + 1][children[0]];
                    for (int c : children)
                        if (settled_[level + 1][c] != settled) settled = kUnsettled;
                    settled_[level].push_back(settled);
                }
                up[p] = it->second;
            }
            cls.swap(up);
        }
    }

    int Kinds() const { return k_; }
    /// States a line can be in once `level` of its cells are read.
    size_t States(int level) const { return settled_[level].size(); }
    int Next(int level, int state, int kind) const { return next_[level][state][kind]; }
    /// The outcome a state is sure of, or kUnsettled.
    int Settled(int level, int state) const { return settled_[level][state]; }
    const Outcome& OutcomeOf(int o) const { return outcomes_[o]; }

  private:
    int k_;
    std::vector<Outcome> outcomes_;
    std::vector<std::vector<std::vector<int>>> next_;  ///< [level][state][kind]
    std::vector<std::vector<int>> settled_;            ///< [level][state]
};

// --- the window walk -----------------------------------------------------------------------------

// Sparse distribution of the line pays settled so far, in line bets: (pay, chance), sorted by pay.
using PayChances = std::vector<std::pair<double, double>>;

void Tidy(PayChances& d) {
    std::sort(d.begin(), d.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t w = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        if (w > 0 && d[w - 1].first == d[i].first) {
            d[w - 1].second += d[i].second;
        } else {
            d[w++] = d[i];
        }
    }
    d.resize(w);
}

// What a paid spin's own window gives: by the free spins it awards, the distribution of its
// lines and pick game together, in line bets.
using OwnWindow = std::map<int, PayChances>;

// The walk goes over the window cell by cell, reel by reel in reading order. Its state holds the
// automaton state of each line it follows for its pay and, when it follows the pick game, of
// every line for its Bonus count (once settled, the count of a line that opens the game), and
// the Scatter count so far; what the settled lines paid rides along as a distribution. A line
// left out pays nothing to the walk, so walks over one line and over two give the moments of
// the line pays where the walk over all of them does not fit.
using Walked = std::map<std::pair<int, int>, PayChances>;  // (free spins, picks) -> line pays

class WindowWalk {
  public:
    explicit WindowWalk(const MachineModel& m) : m_(m) {
        for (size_t k = 0; k + 1 < m.drawChance.size(); ++k)
            if (m.drawChance[k] > 0) {
                kinds_.push_back(static_cast<int>(k));
                chance_.push_back(m.drawChance[k]);
            }
        usable_ = !kinds_.empty() && kinds_.size() <= 16;
        for (const common::LineCells& line : m.lines)
            for (int r = 0; r < kLineCells; ++r)
                usable_ = usable_ && line.cells[r] / kRows == r;
        if (!usable_) return;
        pay_.emplace(m, kinds_, LineAutomaton::Reads::Pay);
        bonus_.emplace(m, kinds_, LineAutomaton::Reads::Bonus);
        for (int level = 0; level <= kLineCells; ++level)
            usable_ = usable_ && pay_->States(level) < kSettled && bonus_->States(level) < kSettled;
    }

    bool Usable() const { return usable_; }

    /// The window's line pays on `lines`, with the free spins and (when `pick`) the picks it
    /// gives; nullopt past the budget.
    std::optional<Walked> Run(const std::vector<int>& lines, bool pick, const SpreadBudget& budget,
                              uint64_t& steps) const {
        if (!usable_) return std::nullopt;
        const int nPay = static_cast<int>(lines.size());
        const int nBonus = pick ? m_.lineCount : 0;
        const size_t scatterAt = static_cast<size_t>(nPay + nBonus);
        std::unordered_map<std::string, PayChances> states, next;
        states.emplace(std::string(scatterAt + 1, '\0'), PayChances{{0.0, 1.0}});
        const bool fromLeft = m_.order == common::PayoutOrder::fromLeft;
        for (int p = 0; p < kLineCells; ++p) {
            const int reel = fromLeft ? p : kLineCells - 1 - p;
            for (int row = 0; row < kRows; ++row) {
                const int cell = kRows * reel + row;
                std::vector<int> payThrough, bonusThrough;  // slots of the key
                for (int i = 0; i < nPay; ++i)
                    if (m_.lines[lines[i]].cells[reel] == cell) payThrough.push_back(i);
                for (int j = 0; j < nBonus; ++j)
                    if (m_.lines[j].cells[reel] == cell) bonusThrough.push_back(nPay + j);
                next.clear();
                for (const auto& [key, pays] : states) {
                    steps += pays.size() * kinds_.size();
                    if (steps > budget.maxSteps) return std::nullopt;
                    for (size_t x = 0; x < kinds_.size(); ++x) {
                        std::string to = key;
                        double add = 0;
                        for (int i : payThrough)
                            add += Step(*pay_, p, to[i], static_cast<int>(x)).value;
                        for (int i : bonusThrough)
                            Step(*bonus_, p, to[i], static_cast<int>(x));
                        if (m_.iconInfo[kinds_[x]].iconType == IconType::Scatter) ++to[scatterAt];
                        PayChances& d = next[to];
                        for (const auto& [pay, q] : pays)
                            d.emplace_back(pay + add, q * chance_[x]);
                    }
                }
                size_t entries = 0;
                for (auto& [key, d] : next) {
                    Tidy(d);
                    entries += d.size();
                }
                if (entries > budget.maxEntries) return std::nullopt;
                states.swap(next);
            }
        }
        // The game's outcome of the settled window: the pick game of the last line that opens
        // one, and the free spins of its scatters.
        Walked walked;
        for (const auto& [key, pays] : states) {
            int bonusState = 0;
            for (int j = 0; j < nBonus; ++j) {
                const int bonus = static_cast<uint8_t>(key[nPay + j]) - kSettled;
                if (bonus > 0) bonusState = bonus;
            }
            const int picks = bonusState > 0 ? reels::PicksOf(bonusState, m_.pickItems) : 0;
            const int freeSpins =
                std::max(0, common::FreeSpinsForScatters(static_cast<uint8_t>(key[scatterAt])));
            PayChances& d = walked[{freeSpins, picks}];
            d.insert(d.end(), pays.begin(), pays.end());
        }
        for (auto& [feature, d] : walked)
            Tidy(d);
        return walked;
    }

  private:
    static constexpr uint8_t kSettled = 200;  // kSettled + the outcome's Bonus count

    // Moves one line's code on by kind x at reading position p; returns what settled.
    static LineAutomaton::Outcome Step(const LineAutomaton& a, int p, char& code, int x) {
        const uint8_t c = static_cast<uint8_t>(code);
        if (c >= kSettled) return {};
        const int s = a.Next(p, c, x);
        const int o = a.Settled(p + 1, s);
        if (o == LineAutomaton::kUnsettled) {
            code = static_cast<char>(s);
            return {};
        }
        code = static_cast<char>(kSettled + a.OutcomeOf(o).bonus);
        return a.OutcomeOf(o);
    }

    const MachineModel& m_;
    std::vector<int> kinds_;
    std::vector<double> chance_;
    bool usable_ = false;
    std::optional<LineAutomaton> pay_, bonus_;
};

// The prizes of m picks: a uniform choice of m of the prize list (the arrangement taken as
// uniform, as the return does), summed, in line bets.
PayChances PickPrizes(const std::vector<float>& amounts, int picks) {
    // ways[j]: the sums of j distinct prizes with their number of choices.
    std::vector<std::map<double, double>> ways(static_cast<size_t>(picks) + 1);
    ways[0][0.0] = 1;
    for (float a : amounts)
        for (int j = picks; j >= 1; --j)
            for (const auto& [sum, n] : ways[j - 1])
                ways[j][sum + a] += n;
    double all = 0;
    for (const auto& [sum, n] : ways[picks])
        all += n;
    PayChances d;
    for (const auto& [sum, n] : ways[picks])
        d.emplace_back(sum, n / all);
    return d;
}

// A truncated convolution on the grid: (a * b)[x] for x below the grid's end.
std::vector<double> Convolve(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n = a.size();
    std::vector<double> out(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == 0) continue;
        const double ai = a[i];
        for (size_t j = 0; i + j < n; ++j)
            out[i + j] += ai * b[j];
    }
    return out;
}

std::vector<double> Power(const std::vector<double>& f, int n) {
    std::vector<double> result(f.size(), 0.0), base = f;
    result[0] = 1;
    for (; n > 0; n >>= 1) {
        if (n & 1) result = Convolve(result, base);
        if (n > 1) base = Convolve(base, base);
    }
    return result;
}

// Free spins pay like the paid spin they come from and award their own, so a paid spin's win X
// is its window's B plus the wins of N independent copies of X. Below 100 total bets that fixes
// X's distribution on the grid of the pays' common step: f = sum over n of g_n * f^(*n), each
// pass adding one more generation of free spins.
std::optional<std::array<double, kBands>> FoldBands(const OwnWindow& own, int lineCount,
                                                    size_t maxGrid) {
    // The step: the smallest d (up to 1000) that makes every pay a whole number of 1/d line bets.
    int d = 0;
    for (int c = 1; c <= 1000 && d == 0; ++c) {
        bool whole = true;
        for (const auto& [n, pays] : own)
            for (const auto& [pay, q] : pays) {
                const double v = pay * c;
                whole = whole && std::abs(v - std::round(v)) <= 1e-9 * std::max(1.0, v);
            }
        if (whole) d = c;
    }
    if (d == 0) return std::nullopt;
    const double perTotalBet = double(lineCount) * d;  // grid cells in a total bet
    const size_t grid = static_cast<size_t>(kBandEdges[kBands - 1] * perTotalBet);
    if (grid > maxGrid) return std::nullopt;
    // g_n on the grid; a generation whose chance is below 1e-18 cannot move a band's figure.
    std::vector<std::pair<int, std::vector<double>>> g;
    for (const auto& [n, pays] : own) {
        std::vector<double> cells(grid, 0.0);
        double mass = 0;
        for (const auto& [pay, q] : pays) {
            mass += q;
            const size_t x = static_cast<size_t>(std::llround(pay * d));
            if (x < grid) cells[x] += q;
        }
        if (n == 0 || mass >= 1e-18) g.emplace_back(n, std::move(cells));
    }
    std::vector<double> f(grid, 0.0);
    for (int pass = 0; pass < 500; ++pass) {
        std::vector<double> next(grid, 0.0), power(grid, 0.0);
        power[0] = 1;
        int at = 0;
        for (const auto& [n, cells] : g) {
            if (n > at) {
                power = Convolve(power, Power(f, n - at));
                at = n;
            }
            const std::vector<double> term = n == 0 ? cells : Convolve(cells, power);
            for (size_t x = 0; x < grid; ++x)
                next[x] += term[x];
        }
        double change = 0;
        for (size_t x = 0; x < grid; ++x)
            change += std::abs(next[x] - f[x]);
        f.swap(next);
        if (change < 1e-17) break;
    }
    std::array<double, kBands> bands{};
    double below = 0;
    for (size_t x = 0; x < grid; ++x) {
        const double tb = double(x) / perTotalBet;
        int b = 0;
        while (b + 1 < kBands - 1 && tb >= kBandEdges[b + 1])
            ++b;
        bands[b] += f[x];
        below += f[x];
    }
    bands[kBands - 1] = std::max(0.0, 1 - below);
    return bands;
}

}  // namespace

namespace {

// The moments of B (a window's lines and pick game, in total bets) with N (its free spins) that
// those of a paid spin's win X are made of.
struct WindowMoments {
    double b1 = 0, b2 = 0, n1 = 0, n2 = 0, bn = 0;
    bool third = false;  ///< the cubic ones below are known
    double b3 = 0, n3 = 0, b2n = 0, bnn = 0;
};

double Mean(const PayChances& d) {
    double m = 0;
    for (const auto& [v, q] : d)
        m += v * q;
    return m;
}
double MeanSquare(const PayChances& d) {
    double m = 0;
    for (const auto& [v, q] : d)
        m += v * v * q;
    return m;
}

// From the whole window at once: everything, the cubic moments included.
WindowMoments FromWindow(const OwnWindow& own, double lineCount) {
    WindowMoments w;
    w.third = true;
    for (const auto& [n, d] : own) {
        const double nf = n, fall2 = nf * (nf - 1), fall3 = fall2 * (nf - 2);
        for (const auto& [pay, q] : d) {
            const double b = pay / lineCount;
            w.b1 += q * b;
            w.b2 += q * b * b;
            w.b3 += q * b * b * b;
            w.n1 += q * nf;
            w.n2 += q * fall2;
            w.n3 += q * fall3;
            w.bn += q * b * nf;
            w.b2n += q * b * b * nf;
            w.bnn += q * b * fall2;
        }
    }
    return w;
}

// From walks over one line and over two at a time: the square of the line pays is the sum of
// every pair's products, and the pick game meets the lines through the picks alone (the prizes
// are drawn apart from the window).
std::optional<WindowMoments> FromLinePairs(const MachineModel& m, const WindowWalk& walk,
                                           const SpreadBudget& budget) {
    uint64_t steps = 0;
    std::vector<PayChances> prizes(1, PayChances{{0.0, 1.0}});
    const auto prizesOf = [&](int picks) -> const PayChances& {
        while (static_cast<int>(prizes.size()) <= picks)
            prizes.push_back(PickPrizes(m.winningAmounts, static_cast<int>(prizes.size())));
        return prizes[picks];
    };
    WindowMoments w;
    const double lc = m.lineCount;
    // The pick game and the free spins alone.
    const auto features = walk.Run({}, true, budget, steps);
    if (!features) return std::nullopt;
    for (const auto& [feature, d] : *features) {
        const auto [n, picks] = feature;
        const double q = d.front().second, nf = n;
        const PayChances& p = prizesOf(picks);
        w.n1 += q * nf;
        w.n2 += q * nf * (nf - 1);
        w.b1 += q * Mean(p) / lc;
        w.b2 += q * MeanSquare(p) / (lc * lc);
        w.bn += q * nf * Mean(p) / lc;
    }
    for (int j = 0; j < m.lineCount; ++j) {
        // E[L_j], E[L_j^2], E[L_j N] and twice E[L_j P].
        const auto one = walk.Run({j}, true, budget, steps);
        if (!one) return std::nullopt;
        for (const auto& [feature, d] : *one) {
            const auto [n, picks] = feature;
            const double prize = Mean(prizesOf(picks));
            for (const auto& [pay, q] : d) {
                const double l = pay / lc;
                w.b1 += q * l;
                w.b2 += q * (l * l + 2 * l * prize / lc);
                w.bn += q * l * n;
            }
        }
        // Twice E[L_j L_k], from E[(L_j + L_k)^2] less the squares.
        for (int k = j + 1; k < m.lineCount; ++k) {
            const auto two = walk.Run({j, k}, false, budget, steps);
            if (!two) return std::nullopt;
            for (const auto& [feature, d] : *two)
                for (const auto& [pay, q] : d)
                    w.b2 += q * (pay / lc) * (pay / lc);
        }
    }
    // Each line's square was counted once on its own and once in every pair it is part of.
    const double pairsPerLine = lc - 1;
    for (int j = 0; j < m.lineCount && pairsPerLine > 0; ++j) {
        const auto one = walk.Run({j}, false, budget, steps);
        if (!one) return std::nullopt;
        for (const auto& [feature, d] : *one)
            for (const auto& [pay, q] : d)
                w.b2 -= pairsPerLine * q * (pay / lc) * (pay / lc);
    }
    return w;
}

}  // namespace

std::optional<WinSpread> ExactSpread(const MachineModel& m, const SpreadBudget& budget) {
    if (!m.IsReel() || m.CarriesWindow()) return std::nullopt;
    const WindowWalk walk(m);
    if (!walk.Usable()) return std::nullopt;
    const double lc = m.lineCount;
    WinSpread s;
    WindowMoments w;
    std::vector<int> all(static_cast<size_t>(m.lineCount));
    std::iota(all.begin(), all.end(), 0);
    uint64_t steps = 0;
    std::optional<Walked> walked;
    if (budget.wholeWindow) walked = walk.Run(all, true, budget, steps);
    steps = 0;  // the line walks get a budget of their own
    if (walked) {
        // Lines and pick game together, by the free spins awarded.
        OwnWindow own;
        for (const auto& [feature, lines] : *walked) {
            const auto [freeSpins, picks] = feature;
            const PayChances prizes =
                picks > 0 ? PickPrizes(m.winningAmounts, picks) : PayChances{{0.0, 1.0}};
            PayChances& d = own[freeSpins];
            for (const auto& [pay, q] : lines)
                for (const auto& [prize, r] : prizes)
                    d.emplace_back(pay + prize, q * r);
        }
        for (auto& [n, d] : own)
            Tidy(d);
        w = FromWindow(own, lc);
        for (const auto& [n, d] : own)
            s.largestWin = std::max(s.largestWin, d.back().first / lc);
        for (const auto& [n, d] : own)
            if (d.back().first / lc == s.largestWin) s.largestWinChance += d.back().second;
        if (const auto bands = FoldBands(own, m.lineCount, budget.maxGrid)) {
            s.bands = *bands;
        } else {
            s.bandsEstimated = true;
        }
    } else if (const auto pairs = FromLinePairs(m, walk, budget)) {
        w = *pairs;
        s.bandsEstimated = s.largestWinEstimated = true;
    } else {
        return std::nullopt;
    }
    if (w.n1 >= 1) return std::nullopt;
    // X = B + the wins of N copies of X: E[X] = E[B] / (1 - E[N]), and so on for its square
    // and cube (the falling factorials of N count the pairs and triples of copies).
    const double mu = w.b1 / (1 - w.n1);
    const double mu2 = (w.b2 + 2 * mu * w.bn + mu * mu * w.n2) / (1 - w.n1);
    s.mean = mu;
    s.variance = std::max(0.0, mu2 - mu * mu);
    s.sd = std::sqrt(s.variance);
    if (w.third && s.sd > 0) {
        const double mu3 = (w.b3 + 3 * mu * w.b2n + 3 * (mu2 * w.bn + mu * mu * w.bnn) +
                            3 * mu2 * mu * w.n2 + mu * mu * mu * w.n3) /
                           (1 - w.n1);
        s.skewness = (mu3 - 3 * mu * s.variance - mu * mu * mu) / (s.variance * s.sd);
    }
    return s;
}

WinSpread SimulatedSpread(const SimReport& sim) {
    WinSpread s;
    const Tally& t = sim.tally;
    const double n = static_cast<double>(t.paidSpins);
    s.estimated = s.bandsEstimated = s.largestWinEstimated = true;
    s.simulatedSpins = t.paidSpins;
    if (n < 2) return s;
    s.mean = t.sum / n;
    s.variance = sim.Variance();
    s.sd = std::sqrt(s.variance);
    const double m = s.mean, e2 = t.sumSquares / n, e3 = t.sumCubes / n, e4 = t.sumFourths / n;
    const double m3 = e3 - 3 * m * e2 + 2 * m * m * m;
    const double m4 = e4 - 4 * m * e3 + 6 * m * m * e2 - 3 * m * m * m * m;
    if (s.sd > 0) {
        s.skewness = m3 / (s.variance * s.sd);
        // The sd of n draws varies by about sqrt((m4 - var^2) / (4 var n)).
        s.sdStandardError =
            std::sqrt(std::max(0.0, m4 - s.variance * s.variance) / (4 * s.variance * n));
    }
    for (int b = 0; b < kBuckets; ++b) {
        int band = 0;
        while (band + 1 < kBands && kBucketEdges[b] >= kBandEdges[band + 1])
            ++band;
        s.bands[band] += double(t.buckets[b]) / n;
    }
    s.largestWin = t.maxOwnWin;
    s.largestWinChance = double(t.maxOwnWinCount) / n;
    return s;
}

}  // namespace analysis
