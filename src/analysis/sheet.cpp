/*
 * Gathers the figures of a machine into one Sheet and writes it as JSON or text. BuildSheet takes
 * a reel machine's odds from the par report and its spread from the exact walk, turning to a
 * simulation for what that walk leaves open; any other machine is measured throughout. The writers
 * only format what the sheet holds, and a simulated return that is not NaN tells them to print it.
 * ParSheetJson lays the sheet's fields over par's own JSON, while SimSheetJson gives a plain
 * simulation the same field names.
 */
#include "analysis/sheet.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "analysis/report.h"

namespace analysis {

using nlohmann::json;

namespace {

// The format must take exactly one double. Text beyond 63 characters is cut, not overrun.
std::string Format(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Turns a chance into "one in so many": 0.004 gives 250. A chance of 0 becomes null, which readers
// must take as never seen or impossible.
json OneIn(double chance) {
    return chance > 0 ? json(1 / chance) : json(nullptr);
}

// JSON has no way to write NaN or infinity, so both become null. An undefined skewness and an open
// upper band edge pass through here.
json Number(double v) {
    return std::isfinite(v) ? json(v) : json(nullptr);
}

const char* kOwnPlay =
    "a paid spin's own play: its window (or cascade) and its pick game; its free spins can add "
    "to it without bound";

// Runs with a pay, for every kind that pays.
std::vector<RunOdds> RunsFrom(const MachineModel& m,
                              const std::vector<std::array<double, 6>>& rate) {
    // Both the pays and the rates are indexed directly by run length, so slots 0 and 1 are passed
    // over. The loop stops at the shorter of the two lists.
    std::vector<RunOdds> runs;
    for (size_t k = 0; k < rate.size() && k < m.iconInfo.size(); ++k)
        for (int n = 2; n <= kReels; ++n) {
            const double pay = m.rules[k].pay[n];
            // Pays of kinds that are never drawn are dropped, but a drawable run with a rate of 0
            // stays in the list and is printed as "never".
            if (pay <= 0 || m.drawChance[k] <= 0) continue;
            runs.push_back({static_cast<int>(k), m.iconInfo[k].Name, n, pay, rate[k][n]});
        }
    return runs;
}

// Carries over the sheet's spins, seed and threads; every other simulation option keeps its
// default.
SimReport SimulateFor(const MachineModel& m, const SheetOptions& o) {
    SimOptions sim;
    sim.spins = o.spins;
    sim.seed = o.seed;
    sim.threads = o.threads;
    return Simulate(m, sim);
}

}  // namespace

// Fills the sheet in order: the machine's own tables, then the spread and odds, and the player's
// view last because it is worked out from the finished spread.
Sheet BuildSheet(const ParReport& par, const MachineModel& m, const SheetOptions& o) {
    Sheet sheet;
    // The last entry of iconInfo gets no row. Comparing k + 1 also keeps an empty list from
    // wrapping round, as an unsigned size() - 1 would.
    for (size_t k = 0; k + 1 < m.iconInfo.size(); ++k) {
        const common::IconInfo& info = m.iconInfo[k];
        sheet.kinds.push_back({static_cast<int>(k),
                               info.Name,
                               std::string(common::Name(info.iconType)),
                               std::string(common::Name(info.frequency)),
                               m.drawChance[k],
                               {info.xTwo, info.xThree, info.xFour, info.xFive}});
    }
    for (const common::LineCells& line : m.lines) {
        std::array<std::string, 5> rows;
        for (int r = 0; r < kReels; ++r) {
            const int cell = line.cells[r];
            // Cells are numbered reel by reel. With three rows, cell 7 is 7 / 3 = reel index 2 and
            // 7 % 3 = row 1, "Middle". A cell that does not lie on the reel of its position has no
            // plain row name, so its number is shown.
            rows[r] = cell / kRows == r
                          ? std::array<const char*, 3>{"Top", "Middle", "Bottom"}[cell % kRows]
                          : "cell " + std::to_string(cell);
        }
        sheet.lineRows.push_back(rows);
    }
    for (float a : m.winningAmounts)
        sheet.pickPrizes.push_back(a);

    std::optional<SimReport> sim;
    // Runs the simulation on first use and keeps it, so a sheet that is exact throughout skips the
    // cost and later calls get the same report.
    const auto simulated = [&]() -> const SimReport& {
        if (!sim) sim = SimulateFor(m, o);
        return *sim;
    };
    if (m.IsReel()) {
        if (std::optional<WinSpread> exact = ExactSpread(m, o.budget)) {
            sheet.spread = *exact;
            // If either figure is flagged as estimated, the bands and the largest win are both
            // taken from the measured spread, so they come from the same spins. The flags
            // themselves stay as the exact walk set them.
            if (exact->bandsEstimated || exact->largestWinEstimated) {
                // The variance is exact; what needs the whole window is measured.
                const WinSpread measured = SimulatedSpread(simulated());
                sheet.spread.bands = measured.bands;
                sheet.spread.largestWin = measured.largestWin;
                sheet.spread.largestWinChance = measured.largestWinChance;
                // A skewness that the exact walk did find is kept; only NaN is replaced.
                if (std::isnan(sheet.spread.skewness)) sheet.spread.skewness = measured.skewness;
                sheet.spread.simulatedSpins = measured.simulatedSpins;
            }
        } else {
            sheet.spread = SimulatedSpread(simulated());
        }
        sheet.runs = RunsFrom(m, par.runChance);
        sheet.features.push_back({"any line win", par.hitFrequency});
        sheet.features.push_back({"free spins", par.freeSpinAwardProbability});
        // A negative result from FreeSpinsForScatters marks a count that awards nothing, and such
        // counts get no row.
        for (size_t n = 0; n < par.scatterCountChance.size(); ++n)
            if (common::FreeSpinsForScatters(static_cast<int>(n)) >= 0)
                sheet.features.push_back(
                    {std::to_string(n) + " scatters: " +
                         std::to_string(common::FreeSpinsForScatters(static_cast<int>(n))) +
                         " free spins",
                     par.scatterCountChance[n]});
        sheet.features.push_back({"pick game", par.pickGameProbability});
        // Pick counts that cannot come up are left out.
        for (size_t n = 0; n < par.pickCountChance.size(); ++n)
            if (par.pickCountChance[n] > 0)
                sheet.features.push_back(
                    {"pick game of " + std::to_string(n) + " picks", par.pickCountChance[n]});
    } else {
        // The cascade's refills depend on each window: everything here is measured.
        const SimReport& s = simulated();
        // Setting simulatedRtp here is what makes the writers show the simulated return, as it is
        // otherwise NaN.
        sheet.spread = SimulatedSpread(s);
        sheet.oddsEstimated = true;
        sheet.simulatedSpins = s.Spins();
        sheet.simulatedRtp = s.Rtp();
        sheet.simulatedRtpError = s.StandardError();
        sheet.simulatedLineRtp = s.LineRtp();
        sheet.simulatedFreeSpinsRtp = s.FreeSpinsRtp();
        const double n = static_cast<double>(s.Spins());
        std::vector<std::array<double, 6>> rate(m.iconInfo.size());
        // Counts become rates per paid spin: 500 runs in 1,000,000 spins give 0.0005, shown as 1
        // in 2000. The divisor is the same for the features below.
        for (size_t k = 0; k < rate.size(); ++k)
            for (int r = 0; r < 6; ++r)
                rate[k][r] = double(s.tally.runs[k][r]) / n;
        sheet.runs = RunsFrom(m, rate);
        sheet.features.push_back({"any line win", s.HitFrequency()});
        sheet.features.push_back({"free spins", double(s.tally.freeSpinAwards) / n});
        // The last bin is labelled with a "+", as it stands for that length and longer ones. Bin 0
        // is skipped and empty bins get no row.
        for (int c = 1; c < kCascadeBins; ++c)
            if (s.tally.cascadeLengths[c] > 0)
                sheet.features.push_back(
                    {std::to_string(c) + (c == kCascadeBins - 1 ? "+" : "") + " cascade steps",
                     double(s.tally.cascadeLengths[c]) / n});
    }
    ViewOptions view;
    view.players = o.viewPlayers;
    view.seed = o.seed;
    view.threads = o.threads;
    sheet.playerView = PlayerView(m, sheet.spread, view);
    return sheet;
}

// Adds the spread's fields to j, replacing those already there under the same names.
void SpreadJson(json& j, const WinSpread& s) {
    j["variance"] = s.variance;
    j["sd"] = s.sd;
    // The plain name carries the same value as the 95% index.
    j["volatility_index"] = s.Vi95();
    j["volatility_index_90"] = s.Vi90();
    j["volatility_index_95"] = s.Vi95();
    j["skewness"] = Number(s.skewness);
    j["spread_detail"] = {{"estimated", s.estimated},
                          {"sd_standard_error", s.sdStandardError},
                          {"simulated_spins", s.simulatedSpins}};
    json bands = json::array();
    // kBandEdges needs one entry more than there are bands, as each band ends where the next
    // begins. Band 0 runs from 0 to 0, and a lower edge below 1e-6 is written as 0, so the tiny
    // step that parts no win from a small one does not show.
    for (int b = 0; b < kBands; ++b)
        bands.push_back({{"band", BandLabel(b)},
                         {"from", kBandEdges[b] < 1e-6 ? 0.0 : kBandEdges[b]},
                         {"to", b == 0 ? json(0.0) : Number(kBandEdges[b + 1])},
                         {"chance", s.bands[b]},
                         {"one_in", OneIn(s.bands[b])}});
    j["distribution"] = bands;
    j["distribution_detail"] = {
        {"estimated", s.bandsEstimated},
        {"unit", "total bets won by a paid spin, its free spins included"},
        {"bands", "each band holds its lower edge, not its upper one; 0 is a win of nothing"}};
    j["largest_win"] = {{"total_bets", s.largestWin},
                        {"chance", s.largestWinChance},
                        {"one_in", OneIn(s.largestWinChance)},
                        {"estimated", s.largestWinEstimated},
                        {"of", kOwnPlay}};
}

void SheetJson(json& j, const Sheet& sheet) {
    // These keys overwrite any return already in j, so the call has to come after par's fields are
    // in. For a reel machine the value is NaN and par's own return stands.
    if (!std::isnan(sheet.simulatedRtp)) {
        j["rtp"] = sheet.simulatedRtp;
        j["line_rtp"] = sheet.simulatedLineRtp;
        j["free_spins_rtp"] = sheet.simulatedFreeSpinsRtp;
        j["rtp_detail"] = {{"estimated", true},
                           {"standard_error", sheet.simulatedRtpError},
                           {"simulated_spins", sheet.simulatedSpins}};
    }
    SpreadJson(j, sheet.spread);
    json runs = json::array();
    for (const RunOdds& r : sheet.runs)
        runs.push_back({{"kind", r.kind},
                        {"name", r.name},
                        {"run", r.run},
                        {"pay_line_bets", r.pay},
                        {"per_paid_spin", r.perSpin},
                        {"one_in", OneIn(r.perSpin)}});
    j["pay_table"] = runs;
    json features = json::array();
    for (const FeatureOdds& f : sheet.features)
        features.push_back(
            {{"feature", f.feature}, {"chance", f.chance}, {"one_in", OneIn(f.chance)}});
    j["features"] = features;
    j["odds_detail"] = {{"estimated", sheet.oddsEstimated},
                        {"simulated_spins", sheet.simulatedSpins},
                        {"per",
                         "paid spin, counting its own window (or cascade), not its free "
                         "spins"}};
    json view = json::array();
    for (const SessionView& v : sheet.playerView)
        view.push_back({{"spins", v.spins},
                        {"return_p5", v.low},
                        {"return_p95", v.high},
                        {"above_stake", v.aboveStake},
                        {"method", v.simulated ? "simulated" : "normal"},
                        {"players", v.players}});
    j["player_view"] = view;
    json kinds = json::array();
    for (const KindFacts& k : sheet.kinds)
        kinds.push_back({{"kind", k.kind},
                         {"name", k.name},
                         {"type", k.type},
                         {"frequency", k.frequency},
                         {"draw_chance", k.drawChance},
                         {"x2", k.pays[0]},
                         {"x3", k.pays[1]},
                         {"x4", k.pays[2]},
                         {"x5", k.pays[3]}});
    j["draw_chances"] = kinds;
    json lines = json::array();
    for (size_t l = 0; l < sheet.lineRows.size(); ++l) {
        json line = {{"line", l + 1}};
        for (int r = 0; r < kReels; ++r)
            line["reel_" + std::to_string(r + 1)] = sheet.lineRows[l][r];
        lines.push_back(line);
    }
    j["lines"] = lines;
    j["pick_prizes"] = sheet.pickPrizes;
}

// Each group of lines carries its own mark of exact or estimated, since one spread can have an
// exact variance beside measured bands.
std::string SpreadText(const WinSpread& s) {
    std::ostringstream o;
    const std::string est = s.estimated ? " (estimated from " + std::to_string(s.simulatedSpins) +
                                              " paid spins, sd standard error " +
                                              Format("%.4f", s.sdStandardError) + ")"
                                        : " (exact)";
    o << "  sd per paid spin     " << Format("%.4f", s.sd) << " total bets, variance "
      << Format("%.4f", s.variance) << est << "\n";
    o << "  volatility index     " << Format("%.4f", s.Vi90()) << " at 90%, "
      << Format("%.4f", s.Vi95()) << " at 95%\n";
    o << "  wins of a paid spin, its free spins included, in total bets"
      << (s.bandsEstimated ? " (estimated)" : " (exact)") << ":\n";
    // Band labels have to stay within 8 characters: the padding is an unsigned subtraction, and a
    // longer label would wrap it to a huge count.
    for (int b = 0; b < kBands; ++b)
        o << "    " << BandLabel(b) << std::string(8 - BandLabel(b).size(), ' ')
          << Format("%9.5f%%", 100 * s.bands[b])
          << (s.bands[b] > 0 ? Format("   1 in %.1f", 1 / s.bands[b]) : std::string()) << "\n";
    // A largest win with a chance of 0 prints "-" in place of a division by zero.
    o << "  largest win          " << Format("%g", s.largestWin) << " total bets, "
      << (s.largestWinChance > 0 ? Format("1 in %.4g", 1 / s.largestWinChance) : std::string("-"))
      << " paid spins" << (s.largestWinEstimated ? " (the largest seen)" : "")
      << " (a paid spin's own play, free spins aside)\n";
    return o.str();
}

std::string SheetText(const Sheet& sheet) {
    std::ostringstream o;
    // The factor 196 is 1.96 standard errors for a 95% interval times 100 for percent: an error of
    // 0.0005 prints as 0.0980%.
    if (!std::isnan(sheet.simulatedRtp))
        o << "  return to player     " << Format("%.4f%%", 100 * sheet.simulatedRtp) << " +- "
          << Format("%.4f%%", 196 * sheet.simulatedRtpError) << " (simulated, "
          << sheet.simulatedSpins << " paid spins, 95% interval)\n";
    o << SpreadText(sheet.spread);
    o << "  how often, per paid spin" << (sheet.oddsEstimated ? " (estimated)" : "") << ":\n";
    // Names are padded to 14 characters; a longer one gets no padding and pushes its columns to
    // the right.
    for (const RunOdds& r : sheet.runs)
        o << "    " << r.run << " x " << r.name
          << std::string(r.name.size() < 14 ? 14 - r.name.size() : 0, ' ')
          << Format(" pays %g", r.pay)
          << (r.perSpin > 0 ? Format("   1 in %.1f", 1 / r.perSpin) : std::string("   never"))
          << "\n";
    for (const FeatureOdds& f : sheet.features)
        o << "    " << f.feature
          << (f.chance > 0 ? Format("   1 in %.1f", 1 / f.chance) : std::string("   never"))
          << "\n";
    o << "  the player's view: return after n paid spins, 5th to 95th percentile:\n";
    // Format takes only doubles, so the spin count is cast and printed without decimals.
    for (const SessionView& v : sheet.playerView)
        o << Format("    %7.0f spins  ", double(v.spins)) << Format("%7.2f%%", 100 * v.low)
          << " .. " << Format("%7.2f%%", 100 * v.high) << "   above the stake "
          << Format("%5.1f%%", 100 * v.aboveStake)
          << (v.simulated ? "  (" + std::to_string(v.players) + " simulated players)"
                          : std::string("  (normal, from the variance)"))
          << "\n";
    return o.str();
}

// Par's fields go in first, so where both write the same key the sheet's value wins.
json ParSheetJson(const ParReport& par, const Sheet& sheet) {
    json j = ParJson(par);
    SheetJson(j, sheet);
    return j;
}

// Writes the spread for either kind of machine, but the run odds only for a drop machine.
void SimSheetJson(json& j, const SimReport& sim) {
    SpreadJson(j, SimulatedSpread(sim));
    const double n = static_cast<double>(sim.Spins());
    json runs = json::array();
    for (size_t k = 0; k < sim.tally.runs.size() && k < sim.kindNames.size(); ++k)
        for (int r = 2; r <= kReels; ++r) {
            const uint64_t c = sim.tally.runs[k][r];
            // Runs never seen are left out, which also keeps n / c from dividing by zero. With 250
            // runs in 1,000,000 spins, one_in is 4000.
            if (c == 0) continue;
            runs.push_back({{"kind", k},
                            {"name", sim.kindNames[k]},
                            {"run", r},
                            {"per_paid_spin", n > 0 ? c / n : 0.0},
                            {"one_in", n > 0 ? json(n / c) : json(nullptr)}});
        }
    if (sim.kind == common::MachineKind::Drop) j["pay_table"] = runs;
}

}  // namespace analysis
