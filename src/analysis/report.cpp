/*
 * Renders finished par and simulation figures for people and programs, and draws the win
 * histogram. ParJson, ParText, SimJson and SimText build their result in memory from a report;
 * WriteHistogramCsv and PlotHistogram also write files and turn file errors into AnalysisError.
 * The note constants serve both text and JSON, so the two agree. Plotting looks for gnuplot,
 * probes its terminals, writes a script to a temporary file, runs gnuplot with the picture as its
 * standard output and commits the picture only on exit status 0.
 */
#include "analysis/report.h"

#include "analysis/sheet.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/safe_file.h"

// POSIX leaves this variable for the program to declare. RunGnuplot passes it on so that gnuplot
// inherits the environment.
extern char** environ;

namespace analysis {

using nlohmann::json;

namespace {

// The name of a kind with a share of the line return ("" for another kind or one without a name).
std::string KindName(const ParReport& p, int kind) {
    for (const KindShare& k : p.kindShares)
        if (k.kind == kind) return k.name;
    return "";
}

// The result is cut at 511 characters, since vsnprintf keeps the last byte of the buffer for the
// terminator. Long text such as the notes is therefore streamed directly. Arguments must match the
// format exactly, as with printf.
std::string Format(const char* fmt, ...) {
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

// Takes a fraction, not a percentage: 0.9512 becomes 95.1200%.
std::string Percent(double v) {
    return Format("%.4f%%", 100 * v);
}

const char* KindName(common::MachineKind k) {
    return k == common::MachineKind::Reel ? "reel" : "drop";
}

// Names a bucket for the JSON histogram and the plot's axis. Bucket 0 is the single value 0,
// bucket 1 is shown as starting at 0 whatever its edge in the table, and the last bucket has no
// upper end. WriteHistogramCsv applies the same rules to its bounds, so change both together.
std::string BucketLabel(int b) {
    if (b == 0) return "0";
    const double lo = b == 1 ? 0 : kBucketEdges[b];
    if (b == kBuckets - 1) return Format(">=%g", lo);
    return Format("%g-%g", lo, kBucketEdges[b + 1]);
}

constexpr const char* kArrangementNote =
    "the pick game is valued with the player picking items uniformly at random, and the "
    "long-run arrangement of prizes is taken as uniform";
constexpr const char* kCoincideNote =
    "a spin that wins a pick game and line pays is credited both; the expectations add";
constexpr const char* kCarryNote =
    "a strip shorter than 6 symbols carries part of each window into the next spin: these "
    "figures are long-run averages over spins";
constexpr const char* kFrozenNote =
    "a strip of 3 symbols never changes its window after set-up: a machine's long run is the "
    "outcome of its opening window, and these figures are the average over opening windows";
constexpr const char* kDropFirstWindowNote =
    "a drop machine: these are the figures of a spin's first window, before any cascade; the "
    "cascade's refills depend on each window, so the whole return needs `slots sim`";
constexpr const char* kCarrySimNote =
    "windows carry over between spins (short strips): spins are correlated, so the confidence "
    "interval is narrower than it should be";

}  // namespace

// --- par -----------------------------------------------------------------------------------------

json ParJson(const ParReport& p) {
    // The key set depends on the kind of machine. A drop machine returns early with first-window
    // figures and has no rtp key, so a reader has to look at machine_kind before asking for the
    // whole return.
    json j;
    j["machine"] = p.name;
    j["machine_kind"] = p.firstWindowOnly ? "drop" : "reel";
    j["hit_frequency"] = p.hitFrequency;
    j["hit_frequency_detail"] = {{"estimated", p.hitFrequencyEstimated},
                                 {"standard_error", p.hitFrequencyStandardError}};
    j["line_count"] = p.lineCount;
    j["line_bet"] = p.lineBet;
    j["total_bet"] = p.totalBet;
    if (p.firstWindowOnly) {
        j["figures_of"] = "first_window";
        j["first_window_line_rtp"] = p.lineRtp;
        j["first_window_hit_frequency"] = p.hitFrequency;
        // A braced list whose items are all pairs starting with a string becomes a JSON object,
        // not an array.
        j["max_line_win"] = {
            {"line_bets", p.maxLineWin}, {"kind", p.maxLineWinKind}, {"run", p.maxLineWinRun}};
        j["notes"] = json::array({kDropFirstWindowNote});
        return j;
    }
    j["rtp"] = p.rtp;
    j["line_rtp"] = p.lineRtp;
    j["pick_rtp"] = p.pickRtp;
    j["free_spins_rtp"] = p.freeSpinsRtp;
    j["free_spin_award_probability"] = p.freeSpinAwardProbability;
    j["pick_game_probability"] = p.pickGameProbability;
    j["free_spins_awarded_per_spin"] = p.freeSpinsPerSpin;
    j["free_spins_per_paid_spin"] = p.freeSpinsPerPaidSpin;
    j["free_spins_per_award"] = p.freeSpinsPerAward;
    // Started as an object so that a machine without picks gives {} and not null. JSON keys are
    // strings, so a 0.8 chance of three picks is stored as "3": 0.8; counts with no chance are
    // left out.
    json picks = json::object();
    for (size_t n = 0; n < p.pickCountChance.size(); ++n)
        if (p.pickCountChance[n] > 0) picks[std::to_string(n)] = p.pickCountChance[n];
    j["pick_count_distribution"] = picks;
    j["pick_mean_multiplier"] = p.meanMultiplier;
    j["pick_arrangement"] = "uniform";
    j["scatter_chance_per_cell"] = p.scatterChancePerCell;
    j["bonus_chance_per_cell"] = p.bonusChancePerCell;
    json shares = json::array();
    for (const KindShare& k : p.kindShares)
        shares.push_back({{"kind", k.kind}, {"name", k.name}, {"rtp", k.rtp}, {"share", k.share}});
    j["kind_shares"] = shares;
    // A total bet covers every line, so a win in line bets is divided by the line count: 1000 line
    // bets on 20 lines are 50 total bets. With no lines the figure is 0.
    j["max_line_win"] = {{"line_bets", p.maxLineWin},
                         {"total_bets", p.lineCount ? p.maxLineWin / p.lineCount : 0},
                         {"kind", p.maxLineWinKind},
                         {"kind_name", KindName(p, p.maxLineWinKind)},
                         {"run", p.maxLineWinRun}};
    j["long_run_average"] = p.carriesWindow;
    json notes = json::array({kArrangementNote, kCoincideNote});
    // The frozen note replaces the carry note and is not added to it; frozenWindow counts only
    // when carriesWindow is set.
    if (p.carriesWindow) notes.push_back(p.frozenWindow ? kFrozenNote : kCarryNote);
    j["notes"] = notes;
    return j;
}

std::string ParText(const ParReport& p) {
    std::ostringstream o;
    // Both branches below append this suffix to the hit frequency. It is empty for a figure that
    // is not an estimate, so a reader can tell the two apart.
    const std::string estimated =
        p.hitFrequencyEstimated
            ? Format(" (estimated, standard error %.4f%%)", 100 * p.hitFrequencyStandardError)
            : "";
    if (p.firstWindowOnly) {
        o << "par of " << p.name << " (drop machine, " << p.lineCount << " lines, "
          << Format("%g", p.lineBet) << " per line, total bet " << Format("%g", p.totalBet)
          << "): its first window only\n";
        o << "  line pays of the first window  " << Percent(p.lineRtp) << " of the total bet\n";
        o << "  hit frequency of the first window  " << Percent(p.hitFrequency) << estimated
          << "\n";
        o << "  largest line win     " << Format("%g", p.maxLineWin) << " line bets\n";
        o << "  note: " << kDropFirstWindowNote << ".\n";
        o << "  the whole return: slots sim " << p.name << " --spins 10000000\n";
        return o.str();
    }
    o << "par of " << p.name << " (reel machine, " << p.lineCount << " lines, "
      << Format("%g", p.lineBet) << " per line, total bet " << Format("%g", p.totalBet) << ")\n";
    o << "  return to player     " << Percent(p.rtp) << " of the total bet per paid spin\n";
    o << "    line pays          " << Percent(p.lineRtp) << "\n";
    o << "    pick game          " << Percent(p.pickRtp) << "\n";
    // By the printed formula, lines plus pick of 76% and F = 0.2 make a total of 0.76 / 0.8 = 95%,
    // which leaves 19% for the free spins.
    o << "    free spins         " << Percent(p.freeSpinsRtp)
      << "   (total = (lines + pick) / (1 - F))\n";
    // The "1 in" figure is the reciprocal of the frequency, so 0.25 prints 1 in 4.00. A frequency
    // of 0 prints 0.00 to avoid dividing by zero.
    o << "  hit frequency        " << Percent(p.hitFrequency) << " of paid spins pay on a line"
      << Format("  (1 in %.2f)", p.hitFrequency > 0 ? 1 / p.hitFrequency : 0.0) << estimated
      << "\n";
    o << "  free-spin award      " << Percent(p.freeSpinAwardProbability) << " of spins, "
      << Format("%.3f", p.freeSpinsPerAward) << " free spins per award\n";
    // Free spins can award more free spins, hence the two figures: F = 0.2 per spin sums to 0.2 /
    // 0.8 = 0.25 per paid spin.
    o << "  free spins awarded   F = " << Format("%.6f", p.freeSpinsPerSpin) << " per spin; "
      << Format("%.6f", p.freeSpinsPerPaidSpin)
      << " per paid spin, retriggers included (F / (1 - F))\n";
    o << "  pick game            " << Percent(p.pickGameProbability) << " of spins";
    for (size_t n = 0; n < p.pickCountChance.size(); ++n)
        if (p.pickCountChance[n] > 0)
            o << Format(", %zu picks %.4g%%", n, 100 * p.pickCountChance[n]);
    o << "\n    one pick is worth the mean multiplier " << Format("%g", p.meanMultiplier)
      << " line bets\n";
    o << "  largest line win     " << Format("%g", p.maxLineWin) << " line bets";
    // A negative kind means there is no winning kind to name, and the bracket is dropped. A kind
    // missing from kindShares has an empty name and is shown by number alone.
    if (p.maxLineWinKind >= 0) {
        const std::string name = KindName(p, p.maxLineWinKind);
        o << " (" << p.maxLineWinRun << " of "
          << (name.empty() ? "kind " + std::to_string(p.maxLineWinKind)
                           : name + ", kind " + std::to_string(p.maxLineWinKind))
          << ")";
    }
    o << "\n  share of the line return by kind:\n";
    for (const KindShare& k : p.kindShares)
        o << Format("    %3d %-18s %9.4f%%  %6.2f%%\n", k.kind, k.name.c_str(), 100 * k.rtp,
                    100 * k.share);
    o << "  note: " << kArrangementNote << ".\n";
    o << "  note: " << kCoincideNote << ".\n";
    if (p.carriesWindow) o << "  note: " << (p.frozenWindow ? kFrozenNote : kCarryNote) << ".\n";
    return o.str();
}

// --- sim -----------------------------------------------------------------------------------------

json SimJson(const SimReport& s) {
    const Tally& t = s.tally;
    const double n = static_cast<double>(s.Spins());
    // Averages over paid spins; a report without spins gives 0 instead of NaN, which JSON cannot
    // hold.
    auto per = [n](double v) { return n > 0 ? v / n : 0.0; };
    json j;
    j["machine"] = s.name;
    j["machine_kind"] = KindName(s.kind);
    j["engine"] = s.engine;
    j["spins"] = s.Spins();
    j["rtp"] = s.Rtp();
    const auto ci = s.Ci95();
    // Two plain numbers in braces make a JSON array, here the lower and upper bound.
    j["rtp_ci95"] = {ci[0], ci[1]};
    j["standard_error"] = s.StandardError();
    j["hit_frequency"] = s.HitFrequency();
    j["sd"] = s.Sd();
    j["volatility_index"] = s.Volatility();
    j["max_win"] = t.maxWin;
    j["spins_per_second"] = s.SpinsPerSecond();
    j["seconds"] = s.seconds;
    j["threads"] = s.threads;
    j["seed"] = s.seed;
    j["line_count"] = s.lineCount;
    j["line_bet"] = s.lineBet;
    j["total_bet"] = s.totalBet;
    j["line_rtp"] = s.LineRtp();
    j["pick_rtp"] = s.PickRtp();
    j["free_spins_rtp"] = s.FreeSpinsRtp();
    j["free_spin_award_frequency"] = per(double(t.freeSpinAwards));
    j["free_spins_per_paid_spin"] = per(double(t.freeSpinsAwarded));
    // Divides by spinsPlayed where the key above divides by the paid spins, so the two differ once
    // free spins are played. It needs its own zero check.
    j["free_spins_awarded_per_spin"] =
        t.spinsPlayed ? double(t.freeSpinsAwarded) / double(t.spinsPlayed) : 0.0;
    j["chunk_spins"] = s.chunkSpins;
    j["free_spins_played"] = t.freeSpinsPlayed;
    j["spins_played"] = t.spinsPlayed;
    // The keys from here on depend on the machine: pick-game figures for a reel machine, a cascade
    // object for a drop machine.
    if (s.kind == common::MachineKind::Reel) {
        j["pick_game_frequency"] = per(double(t.pickGames));
        j["pick_games"] = t.pickGamesAll;
        j["picks_per_game"] = t.pickGamesAll ? double(t.picks) / double(t.pickGamesAll) : 0.0;
    } else {
        // The position in the array is the number of cascade steps, so zero counts have to stay
        // in.
        json lengths = json::array();
        for (uint64_t c : t.cascadeLengths)
            lengths.push_back(c);
        j["cascade"] = {{"mean_steps", per(double(t.cascadeSteps))},
                        {"mean_steps_all_spins",
                         t.spinsPlayed ? double(t.cascadeStepsAll) / double(t.spinsPlayed) : 0.0},
                        {"max_steps", t.maxCascade},
                        {"paid_spins_by_steps", lengths}};
    }
    json buckets = json::array();
    // Empty buckets are written too, so the histogram has kBuckets entries in every report.
    for (int b = 0; b < kBuckets; ++b)
        buckets.push_back({{"range", BucketLabel(b)}, {"count", t.buckets[b]}});
    j["histogram"] = buckets;
    SimSheetJson(j, s);
    json notes = json::array(
        {"sd is per paid spin in total bets; volatility_index = volatility_index_95 = 1.96 * sd, "
         "volatility_index_90 = 1.645 * sd"});
    if (s.carriesWindow) notes.push_back(kCarrySimNote);
    j["notes"] = notes;
    return j;
}

std::string SimText(const SimReport& s) {
    const Tally& t = s.tally;
    const double n = static_cast<double>(s.Spins());
    std::ostringstream o;
    // Any engine other than "game" is described as the shared rules, and only then is the chunk
    // size printed.
    o << "sim of " << s.name << " (" << KindName(s.kind) << " machine, "
      << (s.engine == "game" ? "the game's own components" : "the shared rules") << ", "
      << s.Spins() << " paid spins, " << s.threads << " thread(s), seed " << s.seed
      << (s.engine == "game" ? std::string() : ", chunks of " + std::to_string(s.chunkSpins))
      << ")\n";
    const auto ci = s.Ci95();
    o << "  return to player     " << Percent(s.Rtp()) << "   95% CI " << Percent(ci[0]) << " .. "
      << Percent(ci[1]) << "\n";
    o << "    line pays          " << Percent(s.LineRtp()) << "\n";
    if (s.kind == common::MachineKind::Reel)
        o << "    pick game          " << Percent(s.PickRtp()) << "\n";
    o << "    free spins         " << Percent(s.FreeSpinsRtp()) << "\n";
    o << "  hit frequency        " << Percent(s.HitFrequency()) << "\n";
    o << "  largest win          " << Format("%g", t.maxWin)
      << " total bets, free spins included\n";
    o << SpreadText(SimulatedSpread(s));
    // n is a double, so these divisions keep their fraction although the counts are whole numbers.
    // The test on n prints 0 for an empty run.
    o << "  free spins           awarded on " << Percent(n ? t.freeSpinAwards / n : 0)
      << " of paid spins; " << Format("%.6f", n ? t.freeSpinsAwarded / n : 0)
      << " free spins per paid spin; " << t.freeSpinsPlayed << " played\n";
    if (s.kind == common::MachineKind::Reel) {
        o << "  pick game            on " << Percent(n ? t.pickGames / n : 0) << " of paid spins; "
          << t.pickGamesAll << " games in all\n";
    } else {
        o << "  cascade              " << Format("%.4f", n ? t.cascadeSteps / n : 0)
          << " paying steps per paid spin, longest " << t.maxCascade << "\n   ";
        // Prints only the lengths that occurred, as a share of paid spins: 700 of 1000 spins
        // without a step print "0: 70%". The last bin carries a plus sign because it stands for
        // that length or more.
        for (int i = 0; i < kCascadeBins; ++i)
            if (t.cascadeLengths[i])
                o << Format(" %d%s: %.4g%%", i, i == kCascadeBins - 1 ? "+" : "",
                            100 * t.cascadeLengths[i] / n);
        o << "\n";
    }
    o << "  speed                " << Format("%.0f", s.SpinsPerSecond()) << " paid spins/s ("
      << Format("%.2f", s.seconds) << " s)\n";
    if (s.carriesWindow) o << "  note: " << kCarrySimNote << ".\n";
    return o.str();
}

// Builds the whole table in memory first, so the file is opened only once every row is ready.
// Empty buckets get a row too, which keeps the row count fixed.
void WriteHistogramCsv(const SimReport& s, const std::filesystem::path& file) {
    std::ostringstream out;
    const double n = static_cast<double>(s.Spins());
    out << "lower,upper,count,fraction\n";
    for (int b = 0; b < kBuckets; ++b) {
        // Bucket 1 starts at 0 here as in BucketLabel. Bucket 0 has 0 as its upper bound, and the
        // last bucket has "inf" because no edge closes it.
        const double lo = b == 1 ? 0 : kBucketEdges[b];
        const std::string hi = b == 0              ? "0"
                               : b == kBuckets - 1 ? std::string("inf")
                                                   : Format("%g", kBucketEdges[b + 1]);
        // The count stays exact; the fraction is rounded to 9 significant digits and is 0 when
        // there are no spins.
        out << Format("%g", lo) << "," << hi << "," << s.tally.buckets[b] << ","
            << Format("%.9g", n > 0 ? s.tally.buckets[b] / n : 0) << "\n";
    }
    try {
        platform::WriteNewFile(file, out.str());
    } catch (const platform::FileWriteError& e) {
        throw AnalysisError(std::string("the histogram: ") + e.what());
    }
}

namespace {

// Lets PlotHistogram explain how to get gnuplot before it starts any work. Empty entries are
// skipped: with PATH "/usr/bin::/bin" only the two named folders are tried. An unset PATH counts
// as not found.
bool FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        const std::string candidate = dir + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Runs gnuplot with its arguments, its messages silenced and its standard output to `output`
// (silenced too when it is -1); returns its exit status.
int RunGnuplot(std::vector<std::string> args, int output = -1) {
    std::vector<char*> argv;
    // The program name has to go in before the pointers are taken below. Inserting later would
    // move the strings and leave argv pointing at stale memory.
    args.insert(args.begin(), "gnuplot");
    for (std::string& a : args)
        argv.push_back(a.data());
    // The argument array has to end with a null pointer, which is how the new process finds its
    // end.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child only, so the program's own standard output and error stay as
    // they are.
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // No shell is involved, so spaces and quotes in an argument reach gnuplot unchanged. The call
    // returns an error number, not -1, hence the test against 0.
    const int rc = posix_spawnp(&pid, "gnuplot", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // Waiting also reaps the child, so no zombie process remains.
    if (waitpid(pid, &status, 0) < 0) return -1;
    // A child ended by a signal has no exit status and gives -1, like one that never started. Zero
    // or more is gnuplot's own status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void PlotHistogram(const SimReport& s, const std::filesystem::path& png) {
    if (!FindOnPath("gnuplot"))
        throw AnalysisError(
            "--plot needs gnuplot, which is not installed (Debian package "
            "gnuplot-nox); --histogram writes the same figures as CSV");
    // Asks gnuplot to select the terminal and do nothing else. A non-zero status means this build
    // lacks pngcairo, and the script falls back to png.
    const bool cairo = RunGnuplot({"-e", "set terminal pngcairo"}) == 0;
    const double n = static_cast<double>(s.Spins());
    // The script is the program's own text only. The title (which holds the scene's name)
    // reaches gnuplot as the argument of `gnuplot -c`, read as the string variable ARG1, and the
    // output file is never named to gnuplot at all: it draws to its standard output, which is a
    // file this program created (gnuplot would take an output name starting with '|' for a
    // command to run). So nothing a user or a scene file names is ever read as a command.
    std::ostringstream script;
    script << "set terminal " << (cairo ? "pngcairo" : "png") << " size 960,540\n";
    // With noenhanced, an underscore or caret in the scene's name is drawn as it is and not read
    // as subscript or superscript markup.
    script << "set title ARG1 noenhanced\n";
    script << "set xlabel 'win of a paid spin, in total bets'\n"
              "set ylabel 'share of paid spins'\n"
              "set logscale y\nset style fill solid 0.8\nset boxwidth 0.8\n"
              "set xtics rotate by -40 noenhanced\nset grid ytics\nunset key\n";
    // The figures travel inside the script as a data block. Labels are quoted to stay one column:
    // 700 of 1000 spins in bucket 0 make the row "0" 0.7.
    script << "$data << EOD\n";
    for (int b = 0; b < kBuckets; ++b)
        script << '"' << BucketLabel(b) << "\" "
               << Format("%.9g", n > 0 ? s.tally.buckets[b] / n : 0) << "\n";
    // A logarithmic axis cannot show 0, so an empty bucket is turned into 1/0, gnuplot's undefined
    // value, and leaves a gap. Column 0 is the row number, which spaces the boxes evenly; column 1
    // supplies the labels.
    script << "EOD\nplot $data using 0:($2 > 0 ? $2 : 1/0):xtic(1) with boxes\n";

    // Held in an optional because it is built inside the try block but needed until Commit.
    // Creating it here reports a bad target before gnuplot draws.
    std::optional<platform::NewFile> picture;
    try {
        picture.emplace(png);
    } catch (const platform::FileWriteError& e) {
        throw AnalysisError(std::string("the plot: ") + e.what());
    }
    // mkstemp overwrites the X characters in place, so this has to be a writable array. Afterwards
    // it holds the real path, used for both -c and unlink.
    char name[] = "/tmp/slots-plot-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) throw AnalysisError("cannot make a temporary file for gnuplot's script");
    const std::string text = script.str();
    // A short write counts as a failure, so gnuplot never runs a truncated script.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    const std::string title =
        "win multiples of " + s.name + " (" + std::to_string(s.Spins()) + " paid spins)";
    // The script is unlinked right after this, before rc is looked at, so it is removed on success
    // and failure alike.
    const int rc = written ? RunGnuplot({"-c", name, title}, picture->Descriptor()) : -1;
    ::unlink(name);
    if (rc != 0)
        throw AnalysisError("gnuplot could not render " + platform::QuotedPath(png) +
                            (rc < 0 ? std::string(" (it did not run)")
                                    : " (exit status " + std::to_string(rc) + ")"));
    try {
        // Reached only when gnuplot ended with status 0, so a failed rendering is never committed.
        picture->Commit();
    } catch (const platform::FileWriteError& e) {
        throw AnalysisError(std::string("the plot: ") + e.what());
    }
}

}  // namespace analysis
