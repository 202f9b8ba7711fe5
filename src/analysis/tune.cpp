/*
 * Scales the pays in a machine's scene so that its return comes to a target. Tune loads the file
 * twice, as a model to compute with and as JSON to edit, and finds the factor on the model. A reel
 * machine is solved from the linear coefficients of its par report, a drop machine by repeated
 * simulation with one seed. With whole-number pays, both then look among nearby factors for the
 * one whose rounded pays land closest. WritePays puts the chosen pays into the JSON, which is
 * returned in the result and not saved here.
 */
#include "analysis/tune.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>

#include "analysis/par.h"
#include "analysis/scene_machine.h"
#include "analysis/sim.h"

namespace analysis {

namespace {

// Indexed by run length minus two: a run of n pays kPayFields[n - 2].
constexpr const char* kPayFields[4] = {"xTwo", "xThree", "xFour", "xFive"};

// The machine component of a scene file's JSON: the first VegasSlots or DropSlots anywhere.
nlohmann::ordered_json* MachineComponent(nlohmann::ordered_json& scene) {
    // The result points into the caller's JSON, so it holds only while that document stays in
    // place.
    nlohmann::ordered_json* found = nullptr;
    // A std::function because the lambda calls itself. An object's own components are looked at
    // before its children, and once something is found the remaining visits return at once.
    std::function<void(nlohmann::ordered_json&)> visit = [&](nlohmann::ordered_json& o) {
        if (found || !o.is_object()) return;
        if (auto c = o.find("components"); c != o.end() && c->is_array())
            for (nlohmann::ordered_json& component : *c)
                if (component.is_object() && (component.value("type", "") == "VegasSlots" ||
                                              component.value("type", "") == "DropSlots")) {
                    found = &component;
                    return;
                }
        if (auto ch = o.find("children"); ch != o.end() && ch->is_array())
            for (nlohmann::ordered_json& child : *ch)
                visit(child);
    };
    if (auto objects = scene.find("objects"); objects != scene.end() && objects->is_array())
        for (nlohmann::ordered_json& o : *objects)
            visit(o);
    return found;
}

// A pay after scaling: rounded to a whole number when asked, and a positive pay stays positive.
double Scaled(double pay, double scale, bool whole) {
    // A pay of 0 stays 0, so scaling never makes a losing run pay. Rounded, 5 x 0.3 = 1.5 becomes
    // 2, while 1 x 0.3 would become 0 and is lifted to 1.
    if (pay <= 0) return pay;
    const double v = pay * scale;
    return whole ? std::max(1.0, std::round(v)) : v;
}

// The pays a factor gives, and their exact return from par's linear coefficients.
struct Pays {
    std::vector<std::array<double, 6>> lines;  ///< [kind][run], run 2..5
    std::vector<double> prizes;
};

// Works out a reel machine's return for any set of pays without computing the par report again. It
// holds references to the model and the report, so both must outlive it.
class Linear {
  public:
    Linear(const MachineModel& m, const ParReport& par) : m_(m), par_(par) {
        // The two leading zeros let a run length serve directly as the index.
        for (const common::IconInfo& k : m.iconInfo)
            base_.lines.push_back({0, 0, k.xTwo, k.xThree, k.xFour, k.xFive});
        base_.prizes.assign(m.winningAmounts.begin(), m.winningAmounts.end());
        double picks = 0;
        for (size_t n = 0; n < par.pickCountChance.size(); ++n)
            picks += static_cast<double>(n) * par.pickCountChance[n];
        // The return that one unit of one prize adds before free spins. With 0.02 expected picks,
        // a line bet of 1, a total bet of 20 and 10 prizes it is 0.0001, so prizes summing to 500
        // return 0.05. An empty prize list gives 0 instead of a division by zero.
        prizeWeight_ = m.winningAmounts.empty() ? 0
                                                : picks * m.lineBet / m.totalBet /
                                                      static_cast<double>(m.winningAmounts.size());
    }

    Pays At(double lineScale, double pickScale, bool whole) const {
        // Each call starts from the unscaled pays, so factors never compound between calls.
        Pays p = base_;
        for (auto& kind : p.lines)
            for (int n = 2; n <= 5; ++n)
                kind[n] = Scaled(kind[n], lineScale, whole);
        for (double& prize : p.prizes)
            prize = Scaled(prize, pickScale, whole);
        return p;
    }

    // The return of the lines before free spins are counted. The bet ratio turns multiples of the
    // line bet into multiples of the total bet.
    double LineRtp(const Pays& p) const {
        double sum = 0;
        for (size_t k = 0; k < p.lines.size(); ++k)
            for (int n = 2; n <= 5; ++n)
                sum += par_.runChance[k][n] * p.lines[k][n];
        return sum * m_.lineBet / m_.totalBet;
    }
    double PickRtp(const Pays& p) const {
        double sum = 0;
        for (double prize : p.prizes)
            sum += prize;
        return sum * prizeWeight_;
    }
    double Rtp(const Pays& p) const {
        // Free spins can win further free spins, and the series 1 + F + F^2 + ... sums to 1 / (1 -
        // F), which needs F below 1. Lines of 0.6 and picks of 0.12 with F = 0.2 return 0.72 / 0.8
        // = 0.9.
        return (LineRtp(p) + PickRtp(p)) / (1 - par_.freeSpinsPerSpin);
    }
    const Pays& Base() const { return base_; }

  private:
    const MachineModel& m_;
    const ParReport& par_;
    Pays base_;
    double prizeWeight_ = 0;
};

void WritePays(nlohmann::ordered_json& component, const Pays& p, bool drop) {
    nlohmann::ordered_json& kinds = component["iconInfo"];
    for (size_t k = 0; k < p.lines.size() && k < kinds.size(); ++k)
        for (int n = 2; n <= 5; ++n) {
            const double v = p.lines[k][n];
            // A pay of 0 whose key the scene leaves out stays left out, so the copy gains no new
            // keys.
            if (v == 0 && !kinds[k].contains(kPayFields[n - 2])) continue;
            // Whole values are stored as integers, so the file reads 5 and not 5.0.
            if (v == std::round(v))
                kinds[k][kPayFields[n - 2]] = static_cast<int64_t>(v);
            else
                kinds[k][kPayFields[n - 2]] = v;
        }
    // A drop machine's Pays carry no prizes, and the lookup below would insert a bonusInfo key
    // into a component that lacks one.
    if (drop) return;
    nlohmann::ordered_json& prizes = component["bonusInfo"]["winningAmounts"];
    for (size_t i = 0; i < p.prizes.size() && i < prizes.size(); ++i) {
        const double v = p.prizes[i];
        if (v == std::round(v))
            prizes[i] = static_cast<int64_t>(v);
        else
            prizes[i] = v;
    }
}

// One factor between each pair of neighbouring points near `exact` where some scaled pay crosses
// a half: the rounded return is a step function of the factor that changes only there, so these
// stand for every factor near it. Rising.
std::vector<double> RoundingSteps(double exact, const std::vector<double>& pays) {
    // With exact = 1 and a single pay of 5, the window is 0.8 to 1.25 and the scaled pay runs from
    // 4 to 6.25. It crosses 4.5 and 5.5 at the factors 0.9 and 1.1, so the steps are 0.85, 1.0 and
    // 1.175, which round the pay to 4, 5 and 6.
    const double lo = exact * 0.8, hi = exact * 1.25;
    std::vector<double> edges = {lo, hi};
    for (double pay : pays) {
        if (pay <= 0) continue;
        // The whole numbers j for which (j + 0.5) / pay lies inside the window. If there is none,
        // last is below first and the loop adds nothing.
        const double first = std::ceil(lo * pay - 0.5), last = std::floor(hi * pay - 0.5);
        if (last - first > 20000) continue;  // a huge pay moves in fine steps anyway
        for (double j = first; j <= last; ++j)
            edges.push_back((j + 0.5) / pay);
    }
    std::sort(edges.begin(), edges.end());
    std::vector<double> steps;
    // Different pays can cross a half at the same factor; equal edges enclose no interval and are
    // skipped.
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        if (edges[i + 1] > edges[i]) steps.push_back(0.5 * (edges[i] + edges[i + 1]));
    return steps;
}

// The factor, among those near `exact` whose rounded pays differ, whose pays come nearest the
// target.
double NearestRoundedScale(double exact, const std::function<double(double)>& rtpAt,
                           const std::vector<double>& pays, double target) {
    // The exact factor is itself the first candidate, so it is the answer when no step does
    // better.
    double best = exact, bestGap = std::abs(rtpAt(exact) - target);
    for (const double s : RoundingSteps(exact, pays)) {
        // Gaps within 1e-15 of each other count as equal, so floating-point noise does not decide
        // between factors that give the same return.
        const double gap = std::abs(rtpAt(s) - target);
        // The smallest change of the factor wins a tie.
        if (gap < bestGap - 1e-15 ||
            (std::abs(gap - bestGap) <= 1e-15 && std::abs(s - exact) < std::abs(best - exact))) {
            best = s;
            bestGap = gap;
        }
    }
    return best;
}

std::string Percent(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f%%", 100 * v);
    return buffer;
}

// The factor on the scaled part when the kept part stays: kept + factor * scaled = want.
double ScaleOfOnePart(const std::string& machine, const char* keep, const char* keptName,
                      double kept, const char* scaledName, double scaled, double want,
                      double oneMinusF, double target) {
    const std::string option = std::string("--keep ") + keep;
    // Written as a negation so that NaN is refused along with 0 and negative values.
    if (!(scaled > 0))
        throw AnalysisError(machine + ": " + scaledName + " pays nothing; " + option +
                            " leaves nothing to scale");
    // Here the factor would come out as 0 or below. Both parts are measured before free spins, so
    // the message divides by 1 - F to show a return comparable with the target.
    if (want <= kept)
        throw AnalysisError(machine + ": " + keptName + " alone return " +
                            Percent(kept / oneMinusF) + ", at or above the target " +
                            Percent(target) + "; " + option + " cannot reach it");
    // With want 0.72, kept 0.6 and scaled 0.1 the factor is 0.12 / 0.1 = 1.2.
    return (want - kept) / scaled;
}

}  // namespace

TuneResult Tune(const std::filesystem::path& given, const TuneOptions& o) {
    // The negated comparison catches NaN as well; infinity needs the second test.
    if (!(o.targetRtp > 0) || !std::isfinite(o.targetRtp))
        throw AnalysisError("--rtp must be a return above 0 (0.96 is 96%)");
    // Resolved once, so that the model and the JSON come from the same file.
    const std::filesystem::path file = SceneFileOf(given);
    const MachineModel model = LoadModel(file);
    TuneResult r;
    r.name = model.name;
    r.drop = !model.IsReel();
    {
        std::ifstream in(file);
        // With exceptions turned off, a syntax error gives a discarded value, which the next
        // statement treats as no component.
        r.scene = nlohmann::ordered_json::parse(in, nullptr, false);
    }
    // Points into r.scene, so WritePays changes the result itself.
    nlohmann::ordered_json* component =
        r.scene.is_discarded() ? nullptr : MachineComponent(r.scene);
    if (!component) throw AnalysisError(file.string() + ": no machine component to tune");

    if (r.drop) {
        if (o.keep != TuneKeep::Hit)
            throw AnalysisError(model.name +
                                ": a drop machine has only line pays; --keep lines or features "
                                "leaves nothing to scale");
        SimOptions sim;
        sim.spins = o.dropSpins;
        sim.seed = o.seed;
        sim.threads = o.threads;
        const SimReport before = Simulate(model, sim);
        r.before = before.Rtp();
        r.standardError = before.StandardError();
        if (!(r.before > 0)) throw AnalysisError(model.name + ": pays nothing; nothing to scale");
        // The return is proportional to unrounded pays: from 0.90 to 0.96 the factor is about
        // 1.0667.
        const double exact = o.targetRtp / r.before;
        Pays base;
        for (const common::IconInfo& k : model.iconInfo)
            base.lines.push_back({0, 0, k.xTwo, k.xThree, k.xFour, k.xFive});
        auto paysAt = [&](double scale) {
            Pays p = base;
            for (auto& kind : p.lines)
                for (int n = 2; n <= 5; ++n)
                    kind[n] = Scaled(kind[n], scale, o.wholeNumbers);
            return p;
        };
        // The return of the pays a factor gives: the same cascades, each pay scaled as written.
        auto rtpAt = [&](double scale) {
            const Pays p = paysAt(scale);
            MachineModel tuned = model;
            for (size_t k = 0; k < tuned.iconInfo.size(); ++k) {
                tuned.iconInfo[k].xTwo = static_cast<float>(p.lines[k][2]);
                tuned.iconInfo[k].xThree = static_cast<float>(p.lines[k][3]);
                tuned.iconInfo[k].xFour = static_cast<float>(p.lines[k][4]);
                tuned.iconInfo[k].xFive = static_cast<float>(p.lines[k][5]);
            }
            // The rules are derived from iconInfo, so they are built again to match the changed
            // pays.
            tuned.rules = common::BuildKindRules(tuned.iconInfo);
            return Simulate(tuned, sim).Rtp();
        };
        r.lineScale = exact;
        r.predicted = rtpAt(exact);
        // Half the width of a 95% interval around a simulated return. A miss smaller than this
        // cannot be told from noise, so the search below is skipped.
        const double tolerance = 1.96 * r.standardError;
        if (o.wholeNumbers && std::abs(r.predicted - o.targetRtp) > tolerance) {
            // The return rises with the factor: halve the rounding steps near it down to the
            // first whose return reaches the target, and take the nearer of it and the one before.
            std::vector<double> pays;
            for (const auto& kind : base.lines)
                pays.insert(pays.end(), kind.begin() + 2, kind.end());
            const std::vector<double> steps = RoundingSteps(exact, pays);
            // Every evaluation is a full simulation, so results are kept by step index for the
            // comparison after the search.
            std::map<size_t, double> tried;
            auto at = [&](size_t i) {
                auto it = tried.find(i);
                return it != tried.end() ? it->second : tried[i] = rtpAt(steps[i]);
            };
            size_t lo = 0, hi = steps.size();  // the first step reaching it lies in [lo, hi]
            // With step returns 0.93, 0.955, 0.97 and target 0.96, mid = 1 falls short and lo
            // becomes 2, then mid = 2 reaches it and hi becomes 2. Steps 2 and 1 are compared
            // next, and 1 is nearer (0.005 against 0.01).
            while (lo < hi) {
                const size_t mid = (lo + hi) / 2;
                if (at(mid) >= o.targetRtp) {
                    hi = mid;
                } else {
                    lo = mid + 1;
                }
            }
            // When no step reaches the target, lo equals steps.size() and is skipped, which leaves
            // the last step as the candidate.
            for (size_t i : {lo, lo - 1}) {
                if (i >= steps.size()) continue;  // lo - 1 wraps at 0
                // The comparison is strict, so the exact factor stays when a step is only as good.
                if (std::abs(at(i) - o.targetRtp) < std::abs(r.predicted - o.targetRtp)) {
                    r.lineScale = steps[i];
                    r.predicted = at(i);
                }
            }
            if (std::abs(r.predicted - o.targetRtp) > tolerance)
                throw AnalysisError(model.name + ": with whole-number pays the nearest return is " +
                                    Percent(r.predicted) + " (line pays x " +
                                    std::to_string(r.lineScale) + "), outside the target " +
                                    Percent(o.targetRtp) + " +- " + Percent(tolerance) +
                                    "; --exact writes the pays unrounded");
        }
        r.pickScale = 1;
        WritePays(*component, paysAt(r.lineScale), true);
        return r;
    }

    const ParReport par = ComputePar(model);
    r.before = par.rtp;
    const Linear linear(model, par);
    const double f = 1 - par.freeSpinsPerSpin;
    const double lines = linear.LineRtp(linear.Base()), pick = linear.PickRtp(linear.Base());
    // The target before free spins: 0.96 with F = 0.25 asks lines and picks for 0.72 together.
    const double want = o.targetRtp * f;  // lines + pick must come to this
    // Stays null when both parts share one factor; otherwise it points at the one factor in the
    // result that may move.
    double* scale = nullptr;
    std::vector<double> scaledPays;
    switch (o.keep) {
        case TuneKeep::Hit:
            if (!(lines + pick > 0)) throw AnalysisError(model.name + ": pays nothing to scale");
            r.lineScale = r.pickScale = want / (lines + pick);
            break;
        case TuneKeep::Lines:
            r.pickScale = ScaleOfOnePart(model.name, "lines", "the line pays", lines,
                                         "its pick game", pick, want, f, o.targetRtp);
            scale = &r.pickScale;
            break;
        case TuneKeep::Features:
            r.lineScale = ScaleOfOnePart(model.name, "features", "the pick game", pick, "its lines",
                                         lines, want, f, o.targetRtp);
            scale = &r.lineScale;
            break;
    }
    auto paysAt = [&](double s) {
        return o.keep == TuneKeep::Hit     ? linear.At(s, s, o.wholeNumbers)
               : o.keep == TuneKeep::Lines ? linear.At(1, s, o.wholeNumbers)
                                           : linear.At(s, 1, o.wholeNumbers);
    };
    if (o.wholeNumbers) {
        // Only pays that the factor moves can cause a rounding step, so the kept part is left out.
        if (o.keep != TuneKeep::Features)
            scaledPays.insert(scaledPays.end(), linear.Base().prizes.begin(),
                              linear.Base().prizes.end());
        if (o.keep != TuneKeep::Lines)
            for (const auto& kind : linear.Base().lines)
                scaledPays.insert(scaledPays.end(), kind.begin() + 2, kind.end());
        const double exact = scale ? *scale : r.lineScale;
        // Each try is a plain sum over the coefficients, cheap enough to test every step, where
        // the drop branch has to search by halving.
        const double s = NearestRoundedScale(
            exact, [&](double v) { return linear.Rtp(paysAt(v)); }, scaledPays, o.targetRtp);
        if (scale) {
            *scale = s;
        } else {
            r.lineScale = r.pickScale = s;
        }
    }
    const Pays pays = paysAt(scale ? *scale : r.lineScale);
    // Worked out from the very pays that are written, rounding included, so it may differ from the
    // target.
    r.predicted = linear.Rtp(pays);
    // The tolerance is absolute: for a target of 0.96, returns from 0.955 to 0.965 are accepted.
    if (o.wholeNumbers && std::abs(r.predicted - o.targetRtp) > kWholeNumberTolerance)
        throw AnalysisError(model.name + ": with whole-number pays the nearest return is " +
                            Percent(r.predicted) + ", more than " + Percent(kWholeNumberTolerance) +
                            " from the target " + Percent(o.targetRtp) +
                            "; --exact writes the pays unrounded");
    WritePays(*component, pays, false);
    return r;
}

}  // namespace analysis
