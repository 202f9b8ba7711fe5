#include "analysis/par.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "analysis/sim.h"
#include "platform/random.h"
#include "rules/machine_check.h"

#include "reels/reel_rules.h"

namespace analysis {

using common::IconType;
using common::KindRule;
using common::LineCells;
using common::MachineKind;
using common::PayoutOutcome;

namespace {

// Thousandths of a sheet at which its parts begin, for the progress line.
constexpr int kWalkFrom = 100, kWalkTo = 500, kEstimateFrom = 500, kEstimateTo = 950;

// Most threads an estimate of the hit frequency runs on.
constexpr unsigned kEstimateThreads = 8;

void Report(const ParBudget& budget, int permille) {
    if (budget.progress) *budget.progress = permille;
}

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
    /// Chance that the line is read for kind k with a run of n cells, by [k][n].
    std::vector<std::array<double, 6>> runChance;
};

// A line's result depends on its kinds only through a few facts, so the kinds fall into classes
// and one representative of each class stands for all (the shared rule evaluates it):
//  - a line read for the Normal kind s sees each cell as s itself, another Normal kind, some wild,
//    a Scatter or a Bonus; which other Normal kind, which wild or which Scatter it is changes
//    nothing once s is the line's symbol;
//  - a line read for a wild w (a leading w with no Normal kind ahead of a Scatter, a Bonus or the
//    end) sees its first cell as w and every other cell as some wild, some Normal kind, a Scatter
//    or a Bonus;
//  - a line read for a Scatter or Bonus kind never pays.
// So a line takes (Normal kinds) x 5^cells + (wild kinds) x 4^cells evaluations, whatever the
// number of kinds, and every assignment of kinds is counted in exactly one of them: the one whose
// symbol it is read for.
struct CellClass {
    int kind;       ///< the representative
    double chance;  ///< of the whole class
};

class LineWalk {
  public:
    LineWalk(const MachineModel& m, const LineCells& line) : m_(m), line_(line) {
        for (int c : line.cells)
            if (std::find(distinct_.begin(), distinct_.end(), c) == distinct_.end())
                distinct_.push_back(c);
        const bool fromLeft = m.order == common::PayoutOrder::fromLeft;
        firstCell_ = line.cells[fromLeft ? 0 : kReels - 1];
        for (int k : DrawableKinds(m)) {
            switch (m.iconInfo[k].iconType) {
                case IconType::Normal:
                    normals_.push_back(k);
                    break;
                case IconType::Wild:
                    wilds_.push_back(k);
                    break;
                case IconType::Scatter:
                    Join(scatter_, k);
                    break;
                case IconType::Bonus:
                    Join(bonus_, k);
                    break;
            }
        }
        for (int w : wilds_)
            Join(anyWild_, w);
        for (int n : normals_)
            Join(anyNormal_, n);
    }

    LineDistribution Run() {
        d_.meanByKind.assign(m_.iconInfo.size(), 0.0);
        d_.runChance.assign(m_.iconInfo.size(), {});
        window_.assign(kWindowCells, DrawableKinds(m_).front());
        for (int s : normals_) {
            std::vector<CellClass> classes = {{s, m_.drawChance[s]}};
            const double others = anyNormal_.chance - m_.drawChance[s];
            for (int o : normals_)
                if (o != s && others > 0) {
                    classes.push_back({o, others});
                    break;
                }
            Add(classes, anyWild_);
            Add(classes, scatter_);
            Add(classes, bonus_);
            Enumerate(std::vector<std::vector<CellClass>>(distinct_.size(), classes), s);
        }
        for (int w : wilds_) {
            std::vector<CellClass> rest;
            Add(rest, anyWild_);
            Add(rest, anyNormal_);
            Add(rest, scatter_);
            Add(rest, bonus_);
            std::vector<std::vector<CellClass>> byCell(distinct_.size(), rest);
            for (size_t i = 0; i < distinct_.size(); ++i)
                if (distinct_[i] == firstCell_) byCell[i] = {{w, m_.drawChance[w]}};
            Enumerate(byCell, w);
        }
        return d_;
    }

  private:
    void Join(CellClass& c, int kind) const {
        if (c.kind < 0) c.kind = kind;
        c.chance += m_.drawChance[kind];
    }
    static void Add(std::vector<CellClass>& to, const CellClass& c) {
        if (c.kind >= 0 && c.chance > 0) to.push_back(c);
    }

    // Every assignment of a class to each distinct cell; only results read for `symbol` count.
    void Enumerate(const std::vector<std::vector<CellClass>>& byCell, int symbol) {
        std::vector<size_t> digit(byCell.size(), 0);
        const LineCells lines[1] = {line_};
        for (;;) {
            double p = 1;
            for (size_t i = 0; i < byCell.size(); ++i) {
                const CellClass& c = byCell[i][digit[i]];
                window_[distinct_[i]] = c.kind;
                p *= c.chance;
            }
            common::EvaluatePayout(window_, m_.rules, lines, 1, m_.order, m_.lineBet, m_.kind,
                                   out_);
            const common::LineOutcome& r = out_.lines[0];
            if (r.lineSymbol == symbol) d_.runChance[symbol][r.runLength] += p;
            if (r.lineSymbol == symbol && r.winningValue > 0) {
                d_.mean += p * r.winningValue;
                d_.meanByKind[symbol] += p * r.winningValue;
                if (r.winningValue > d_.max) {
                    d_.max = r.winningValue;
                    d_.maxKind = symbol;
                    d_.maxRun = r.runLength;
                }
            }
            size_t i = 0;
            while (i < digit.size() && ++digit[i] == byCell[i].size())
                digit[i++] = 0;
            if (i == digit.size()) break;
        }
    }

    const MachineModel& m_;
    const LineCells& line_;
    std::vector<int> distinct_;
    int firstCell_ = 0;
    std::vector<int> normals_, wilds_;
    CellClass scatter_{-1, 0}, bonus_{-1, 0}, anyWild_{-1, 0}, anyNormal_{-1, 0};
    std::vector<int> window_;
    PayoutOutcome out_;
    LineDistribution d_;
};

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
// that cannot pay any more is dead, and a state whose lines are all dead can pay no more and is
// dropped, so few states stay alive beyond the second reel.
//
// Kinds of one type with the same draw chance and the same paying run lengths are alike to the
// walk: swapping two of them everywhere changes neither a chance nor a step. So a state stands for
// every state that such swaps make of it, written with the kinds renamed in the order the lines
// first name them (the first kind of a family named gets the family's first member, the next
// another one, ...). That keeps the live states to the families' patterns rather than the kinds'.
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
        Families();
    }

    /// The chance, or nothing when the walk would hold more than `maxStates` live states or take
    /// more than `maxSteps` line steps (one live state meets one kind at one cell: a step for
    /// each distinct line, which it reads). Both are counts, so a machine is exact or estimated
    /// whatever else the computer is doing.
    std::optional<double> Run(size_t maxStates, uint64_t maxSteps, uint64_t& steps,
                              std::atomic<int>* progress) {
        if (lines_.size() > kKeyLines) return std::nullopt;
        std::unordered_map<Key, double, KeyHash> states, next;
        Key first{};
        for (size_t l = 0; l < lines_.size(); ++l)
            Set(first, l, kStart);
        states.emplace(first, 1.0);
        double hit = 0;
        steps = 0;
        std::vector<std::pair<Key, double>> outcomes;
        for (int p = 0; p < kReels; ++p) {
            const int reel = m_.order == common::PayoutOrder::fromLeft ? p : kReels - 1 - p;
            for (int row = 0; row < kRows; ++row) {
                const int cell = kRows * reel + row;
                std::vector<size_t> through;
                for (size_t l = 0; l < lines_.size(); ++l)
                    if (lines_[l].cells[reel] == cell) through.push_back(l);
                next.clear();
                for (const auto& entry : states) {
                    // Named copies, not a structured binding: the browser build's compiler does
                    // not let the lambda below capture one.
                    const Key& state = entry.first;
                    const double chance = entry.second;
                    bool live = false;
                    for (size_t l : through)
                        live = live || Get(state, l) != kDead;
                    if (!live) {
                        next[state] += chance;
                        continue;
                    }
                    // Kinds that lead to the same state are merged before they reach the table.
                    outcomes.clear();
                    const auto meet = [&](int x, double share) {
                        steps += lines_.size();
                        Key s = state;
                        bool hits = false;
                        for (size_t l : through) {
                            const uint8_t c = Step(Get(state, l), p, x);
                            hits = hits || c == kHit;
                            Set(s, l, c);
                        }
                        const double q = chance * share;
                        if (hits) {
                            hit += q;
                            return;
                        }
                        if (s == Key{}) return;  // every line dead
                        Canonical(s);
                        auto same = std::find_if(outcomes.begin(), outcomes.end(),
                                                 [&](const auto& o) { return o.first == s; });
                        if (same == outcomes.end())
                            outcomes.emplace_back(s, q);
                        else
                            same->second += q;
                    };
                    // Members of a family that the state does not name are alike here too: one
                    // of them stands for all.
                    const Named named = NamedKinds(state);
                    for (const std::vector<uint8_t>& family : members_) {
                        int stand = -1, standing = 0;
                        for (uint8_t k : family) {
                            if (named.test(k)) {
                                meet(k, m_.drawChance[k]);
                            } else {
                                if (stand < 0) stand = k;
                                ++standing;
                            }
                        }
                        if (standing > 0) meet(stand, standing * m_.drawChance[stand]);
                    }
                    if (steps > maxSteps) return std::nullopt;
                    for (const auto& [s, q] : outcomes)
                        next[s] += q;
                    if (next.size() > maxStates) return std::nullopt;
                }
                states.swap(next);
                if (progress)
                    *progress =
                        kWalkFrom + (kWalkTo - kWalkFrom) * (kRows * p + row + 1) / kWindowCells;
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

    // A state is one code per distinct line, a byte each.
    static constexpr size_t kKeyLines = 64;
    using Key = std::array<uint8_t, kKeyLines>;
    struct KeyHash {
        size_t operator()(const Key& k) const {
            uint64_t h = 0x9e3779b97f4a7c15ULL;
            for (size_t i = 0; i < kKeyLines; i += 8) {
                uint64_t w;
                std::memcpy(&w, k.data() + i, 8);
                h = (h ^ w) * 0xbf58476d1ce4e5b9ULL + (h >> 29);
            }
            return static_cast<size_t>(h);
        }
    };
    static uint8_t Get(const Key& k, size_t l) { return k[l]; }
    static void Set(Key& k, size_t l, uint8_t code) { k[l] = code; }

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

    // Families of kinds alike to the walk (see above), each with its members in kind order.
    void Families() {
        family_.assign(m_.iconInfo.size(), 0);
        std::vector<int> firstOf;  // a member of each family
        for (int k : kinds_) {
            size_t f = 0;
            while (f < firstOf.size() && !Alike(firstOf[f], k))
                ++f;
            if (f == firstOf.size()) {
                firstOf.push_back(k);
                members_.emplace_back();
            }
            family_[k] = static_cast<uint8_t>(f);
            members_[f].push_back(static_cast<uint8_t>(k));
        }
    }
    bool Alike(int a, int b) const {
        if (Type(a) != Type(b) || m_.drawChance[a] != m_.drawChance[b]) return false;
        for (int n = 0; n <= kReels; ++n)
            if ((Pay(a, n) > 0) != (Pay(b, n) > 0)) return false;
        return true;
    }

    using Named = std::bitset<kPending>;
    Named NamedKinds(const Key& s) const {
        Named named;
        for (size_t l = 0; l < lines_.size(); ++l) {
            const uint8_t c = Get(s, l);
            if (c != kDead && c < kHit) named.set(c - (c >= kPending ? kPending : kAlive));
        }
        return named;
    }

    // Renames the kinds of a state to their family's members in the order the lines name them.
    void Canonical(Key& s) const {
        std::array<uint8_t, kPending> to;
        to.fill(0xFF);
        std::array<uint8_t, kPending> used{};
        for (size_t l = 0; l < lines_.size(); ++l) {
            const uint8_t c = Get(s, l);
            if (c == kDead || c >= kHit) continue;
            const uint8_t base = c >= kPending ? kPending : kAlive;
            const uint8_t k = static_cast<uint8_t>(c - base);
            if (to[k] == 0xFF) {
                const uint8_t f = family_[k];
                to[k] = members_[f][used[f]++];
            }
            Set(s, l, static_cast<uint8_t>(base + to[k]));
        }
    }

    const MachineModel& m_;
    std::vector<LineCells> lines_;
    std::vector<int> kinds_;
    std::vector<uint8_t> family_;                ///< by kind
    std::vector<std::vector<uint8_t>> members_;  ///< by family
};

}  // namespace

double FreeSpinsPerSpin(const MachineModel& model) {
    return common::FreeSpinsPerSpin(model.TypeChance(IconType::Scatter));
}

HitFigure HitFrequency(const MachineModel& m, const ParBudget& budget) {
    HitFigure f;
    if (m.IsReel()) {
        try {
            if (std::optional<double> exact = HitWalk(m).Run(budget.maxStates, budget.maxSteps,
                                                             f.walkSteps, budget.progress)) {
                f.value = *exact;
                return f;
            }
        } catch (const AnalysisError&) {
            // Lines the walk cannot follow: estimated below.
        }
    }
    // Random windows from the game's draw, each evaluated by the shared rule, in chunks with a
    // generator each, seeded from the chunk's index. The chunks share out among the cores, and
    // their hit counts add up to the same total on any number of them.
    constexpr uint64_t kChunk = 1 << 14;
    const uint64_t n = std::max<uint64_t>(budget.estimateWindows, 2);
    const uint64_t chunks = (n + kChunk - 1) / kChunk;
    std::atomic<uint64_t> next{0}, hitCount{0}, finished{0};
    const auto work = [&] {
        std::vector<int> window(kWindowCells);
        PayoutOutcome out;
        for (uint64_t c = next++; c < chunks; c = next++) {
            platform::Random rng(ChunkSeed(0x9a5eed, c));
            const uint64_t windows = std::min(kChunk, n - c * kChunk);
            uint64_t hits = 0;
            for (uint64_t i = 0; i < windows; ++i) {
                for (int& cell : window)
                    cell = m.draw.Sample(rng);
                common::EvaluatePayout(window, m.rules, m.lines, m.lineCount, m.order, m.lineBet,
                                       m.kind, out);
                bool paid = false;
                for (int j = 0; j < m.lineCount && !paid; ++j)
                    paid = out.lines[j].winningValue > 0;
                hits += paid;
            }
            hitCount += hits;
            const uint64_t done = ++finished;
            if (budget.progress)
                *budget.progress =
                    kEstimateFrom + static_cast<int>((kEstimateTo - kEstimateFrom) *
                                                     static_cast<double>(done) / chunks);
        }
    };
    // Helpers on the other cores (none where no thread can start); this thread works too.
    const uint64_t helpers = std::min<uint64_t>(
        chunks - 1,
        std::max(1u, std::min(kEstimateThreads, std::thread::hardware_concurrency())) - 1);
    std::vector<std::thread> pool;
    for (uint64_t t = 0; t < helpers; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& t : pool)
        t.join();
    const uint64_t hits = hitCount;
    f.value = double(hits) / double(n);
    f.estimated = true;
    f.standardError = std::sqrt(f.value * (1 - f.value) / double(n));
    return f;
}

ParReport ComputePar(const MachineModel& m) {
    return ComputePar(m, ParBudget{});
}

ParReport ComputePar(const MachineModel& m, const ParBudget& budget) {
    ParReport r = ParFigures(m, budget);
    if (r.freeSpinsPerSpin >= 1)
        throw AnalysisError(m.name + ": free spins never end: a spin awards " +
                            std::to_string(r.freeSpinsPerSpin) +
                            " free spins on average (F >= 1), so the return is unbounded; make "
                            "Scatter symbols rarer");
    return r;
}

ParReport ParFigures(const MachineModel& m) {
    return ParFigures(m, ParBudget{});
}

ParReport ParFigures(const MachineModel& m, const ParBudget& budget) {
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
    r.runChance.assign(m.iconInfo.size(), {});
    double lineCoins = 0;
    for (int j = 0; j < m.lineCount; ++j) {
        const std::vector<int> pattern = RepeatPattern(m.lines[j]);
        auto it = byPattern.find(pattern);
        if (it == byPattern.end())
            it = byPattern.emplace(pattern, LineWalk(m, m.lines[j]).Run()).first;
        const LineDistribution& d = it->second;
        lineCoins += d.mean;
        for (size_t k = 0; k < kindCoins.size(); ++k) {
            kindCoins[k] += d.meanByKind[k];
            for (int n = 0; n < 6; ++n)
                r.runChance[k][n] += d.runChance[k][n];
        }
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
    Report(budget, kWalkFrom);
    const HitFigure hit = HitFrequency(m, budget);
    Report(budget, kEstimateTo);
    r.hitFrequency = hit.value;
    r.hitFrequencyEstimated = hit.estimated;
    r.hitFrequencyStandardError = hit.standardError;
    if (!m.IsReel()) {
        // The first evaluation of a drop spin has no cascade yet; everything after it depends on
        // the refills, which only the simulation follows.
        r.firstWindowOnly = true;
        r.rtp = r.pickRtp = r.freeSpinsRtp = 0;
        r.freeSpinAwardProbability = r.freeSpinsPerSpin = r.freeSpinsPerAward = 0;
        r.scatterCountChance.clear();
        Report(budget, 1000);
        return r;
    }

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
        r.freeSpinsPerPaidSpin = r.freeSpinsPerSpin / (1 - r.freeSpinsPerSpin);
        r.rtp = (r.lineRtp + r.pickRtp) / (1 - r.freeSpinsPerSpin);
        r.freeSpinsRtp = r.rtp - r.lineRtp - r.pickRtp;
    } else {
        r.rtp = r.freeSpinsRtp = std::numeric_limits<double>::infinity();
    }
    Report(budget, 1000);
    return r;
}

}  // namespace analysis
