/*
 * Adds the par, sim and tune subcommands to the command line and runs them. Parsing fills an
 * argument struct per command, then that command's callback checks the numbers, loads the machine
 * and hands the work to the analysis library. Reports go to stdout, while a ProgressLine on its
 * own thread writes to stderr and reads atomic counters that the work updates. Each progress line
 * is destroyed before its report is printed, so the two do not mix on a terminal. Under MPI every
 * process runs the same path, but only rank 0 speaks.
 */
#include "app/analysis_commands.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "analysis/engine_sim.h"
#include "analysis/par.h"
#include "analysis/report.h"
#include "analysis/scene_machine.h"
#include "analysis/sheet.h"
#include "analysis/sim_mpi.h"
#include "analysis/tune.h"
#include "app/command_options.h"
#include "app/number_options.h"
#include "platform/log.h"
#include "platform/safe_file.h"

namespace app {

namespace {

struct ParArgs {
    std::string scene;
    bool json = false;
    bool progress = false;
    // Numbers as typed; checked by the command for a plain message.
    std::string spins = "1000000";
    std::string seed = "1";
    std::string threads;
};

struct SimArgs {
    // Neither the scene nor the spin count has a default here, as the parser requires both.
    std::string scene;
    // Numbers as typed; checked by the command for a plain message.
    std::string spins;
    std::string threads;  ///< empty: every core of the machine
    std::string seed = "1";
    bool json = false;
    std::string histogram;
    std::string plot;
    // Either rules or game; the parser refuses other words, so RunSim tests for game alone.
    std::string engine = "rules";
    // Empty leaves the default chunk size of SimOptions in force.
    std::string chunkSpins;
    bool mpi = false;
    bool progress = false;
};

/// A progress line on stderr while a run goes on (stdout stays the report's). On a terminal it
/// shows once the run has taken two seconds, is rewritten in place four times a second and is
/// cleared at the end. With --progress it is written whatever stderr is: a line a second from the
/// start, each on a line of its own, and a last one when the run ends (what a log or a test reads).
class ProgressLine {
  public:
    /// The line's text after `seconds` of the run.
    using Status = std::function<std::string(double seconds)>;

    ProgressLine(bool always, Status status) : always_(always), status_(std::move(status)) {
        // Descriptor 2 is stderr. If it is no terminal and no line was asked for, no thread starts
        // and the destructor has nothing to do.
        if (!always_ && !::isatty(2)) return;
        // Set before the thread starts, because Run reads it straight away.
        start_ = std::chrono::steady_clock::now();
        thread_ = std::thread([this] { Run(); });
    }
    ~ProgressLine() {
        if (!thread_.joinable()) return;
        {
            // Setting the flag under the mutex keeps the thread from testing it, missing the
            // change and then sleeping through the notification.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        // After the join only this thread touches shown_ and stderr output of this class, so the
        // rest needs no lock.
        thread_.join();
        if (always_) {
            // Calls the status function once more, so whatever it refers to must outlive this
            // object. Declare the counters before the line.
            Write();
        } else if (shown_) {
            // Returns to the start of the row and erases it, leaving the terminal free for the
            // report.
            std::fprintf(stderr, "\r\033[K");
            std::fflush(stderr);
        }
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

  private:
    void Run() {
        using namespace std::chrono_literals;
        auto next = start_ + (always_ ? 1000ms : 2000ms);
        std::unique_lock<std::mutex> lock(mutex_);
        // The wait gives false only when the deadline passes with stop_ still unset, so a spurious
        // wake-up writes nothing. The mutex is held again during Write, and the destructor
        // therefore waits for a line in progress.
        while (!wake_.wait_until(lock, next, [this] { return stop_; })) {
            Write();
            shown_ = true;
            // Counted from the last deadline and not from now, so the time spent writing does not
            // add up. On a terminal the lines come at 2.0, 2.25, 2.5 seconds and so on.
            next += always_ ? 1000ms : 250ms;
        }
    }
    void Write() const {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const std::string text = status_(seconds);
        if (always_) {
            std::fprintf(stderr, "%s\n", text.c_str());
        } else {
            // Erasing the row first removes the tail of a longer previous text.
            std::fprintf(stderr, "\r\033[K%s", text.c_str());
        }
        std::fflush(stderr);
    }

    const bool always_;
    const Status status_;
    std::chrono::steady_clock::time_point start_;
    // Stays unjoinable while the line is switched off, which is how the destructor tells. It is
    // started in the constructor's body, when the mutex and condition declared below it already
    // exist.
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    bool stop_ = false;
    // Written by the progress thread and read by the destructor after the join. It avoids clearing
    // a row on which nothing was written.
    bool shown_ = false;
};

// The format may use up to three floating-point conversions; values it does not use are ignored.
// Text beyond 159 characters is cut off.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The counter is captured by reference and must outlive the returned function. The total is
// divided by, so it must be above 0, which both kinds of caller ensure with a minimum of 1.
ProgressLine::Status SpinsStatus(uint64_t total, const std::atomic<uint64_t>& done) {
    return [total, &done](double seconds) {
        const double n = static_cast<double>(done.load());
        // With 250,000 of 1,000,000 spins done after 5 seconds, the rate is 50,000 a second and
        // 750,000 / 50,000 = 15 seconds are left. Before the first count arrives the rate is 0,
        // and the time left shows as 0 instead of dividing by it.
        const double rate = seconds > 0 ? n / seconds : 0;
        const double left = rate > 0 ? (static_cast<double>(total) - n) / rate : 0;
        return Format("sim: %.1f%% of the spins, %.0f spins/s, %.0f s left",
                      100 * n / static_cast<double>(total), rate, left);
    };
}

void RunPar(const ParArgs& args) {
    RunRefusing("par", [&args] {
        analysis::SheetOptions sheetOptions;
        // The numbers are checked before the scene is loaded, so a typing mistake is reported
        // before any long work.
        sheetOptions.spins = ParseWhole("--spins", args.spins, 1000, analysis::kMaxSpins);
        sheetOptions.seed = ParseWhole("--seed", args.seed, 0);
        sheetOptions.threads = ParseThreads(args.threads, analysis::kMaxThreads);
        const analysis::MachineModel model = analysis::LoadModel(args.scene);
        // Counts thousandths, so 375 shows as 37.5%. It is declared outside the block below
        // because the progress line reads it until its destructor ends.
        std::atomic<int> permille{0};
        analysis::ParBudget budget;
        budget.progress = &permille;
        analysis::ParReport par;
        {
            ProgressLine progress(args.progress, [&permille](double seconds) {
                return Format("par: %.1f%% of the sheet, %.1f s", permille.load() / 10.0, seconds);
            });
            // A drop machine gets the exact figures of its first window and the pointer to sim.
            par = analysis::ComputePar(model, budget);
        }
        // Runs after the progress line has gone, so the time spent on the sheet is not shown
        // there.
        const analysis::Sheet sheet = analysis::BuildSheet(par, model, sheetOptions);
        if (args.json) {
            std::cout << analysis::ParSheetJson(par, sheet).dump(2) << std::endl;
        } else {
            std::cout << analysis::ParText(par) << analysis::SheetText(sheet);
        }
    });
}

void WriteSimReport(const SimArgs& args, const analysis::SimReport& report) {
    // The files come before stdout, so if writing one throws, no report has been printed yet.
    if (!args.histogram.empty()) analysis::WriteHistogramCsv(report, args.histogram);
    if (!args.plot.empty()) analysis::PlotHistogram(report, args.plot);
    if (args.json) {
        std::cout << analysis::SimJson(report).dump(2) << std::endl;
    } else {
        std::cout << analysis::SimText(report);
    }
}

// One process of `mpirun -np N slots sim ... --mpi`: the first process reports, the others say
// nothing (a refusal too is said once, by the first).
void RunSimMpi(const SimArgs& args, analysis::SimOptions options) {
    // Held by pointer because the run is created inside the lambda yet must last to the end of
    // this function; MpiRun cannot be copied. MPI ends when it goes out of scope, after the
    // report.
    std::unique_ptr<analysis::MpiRun> mpi;
    // MPI accepts null for both arguments. In a build without MPI the constructor throws, and the
    // refusal is made under the command's name.
    RunRefusing("sim", [&mpi] { mpi = std::make_unique<analysis::MpiRun>(nullptr, nullptr); });
    const bool first = mpi->Rank() == 0;
    try {
        const analysis::MachineModel model = analysis::LoadModel(args.scene);
        std::atomic<uint64_t> done{0};
        // The options were taken by value, so this pointer to a local counter never reaches the
        // caller's copy.
        options.progress = &done;
        analysis::SimReport report;
        {
            // The first process's own share, scaled to the whole run.
            std::optional<ProgressLine> progress;
            // The extra 1 makes up for the division rounding down and keeps the total above 0 with
            // more processes than spins: 2 spins on 4 processes give 1.
            const uint64_t share = options.spins / static_cast<uint64_t>(mpi->Size()) + 1;
            // The optional stays empty on the other ranks, so they start no progress thread.
            if (first) progress.emplace(args.progress, SpinsStatus(share, done));
            report = mpi->Simulate(model, options);
        }
        if (first) WriteSimReport(args, report);
    } catch (const analysis::AnalysisError& e) {
        if (first) Fail("sim", e.what());
        // The other ranks end with exit code 1 as well, but without a message.
        throw CLI::RuntimeError(1);
    }
}

void RunSim(const SimArgs& args) {
    analysis::SimOptions options;
    RunRefusing("sim", [&args, &options] {
        // These checks come ahead of the choice of engine, so a bad number is refused in the same
        // way for rules, game and MPI runs.
        options.spins = ParseWhole("--spins", args.spins, 1, analysis::kMaxSpins);
        options.threads = ParseThreads(args.threads, analysis::kMaxThreads);
        options.seed = ParseWhole("--seed", args.seed, 0);
        if (!args.chunkSpins.empty())
            options.chunkSpins =
                ParseWhole("--chunk-spins", args.chunkSpins, 1, analysis::kMaxSpins);
    });
    // Checked before MPI starts, so this refusal needs no agreement between processes.
    if (args.mpi && args.engine == "game")
        Fail("sim", "--mpi shares out the rules engine's chunks; --engine game plays one machine");
    if (args.mpi) {
        RunSimMpi(args, options);
        return;
    }
    RunRefusing("sim", [&args, &options] {
        std::atomic<uint64_t> done{0};
        analysis::SimReport report;
        if (args.engine == "game") {
            analysis::EngineSimOptions game;
            // Only the spins and the seed carry over from the options; threads and chunk size
            // belong to the rules engine.
            game.spins = options.spins;
            game.seed = options.seed;
            game.progress = &done;
            // The machine's own log (ad timers, the store, ...) is the game's business, not the
            // designer's: the console hears only the progress line while the game plays.
            platform::log::SetQuiet(true);
            // The destructor turns the log on again even when the simulation throws. As the
            // progress line is declared after it, that line is destroyed first, and its last
            // output still falls in the quiet period.
            struct Loud {
                ~Loud() { platform::log::SetQuiet(false); }
            } loud;
            ProgressLine progress(args.progress, SpinsStatus(game.spins, done));
            report = analysis::SimulateGame(args.scene, game);
        } else {
            const analysis::MachineModel model = analysis::LoadModel(args.scene);
            options.progress = &done;
            ProgressLine progress(args.progress, SpinsStatus(options.spins, done));
            report = analysis::Simulate(model, options);
            // The options belong to the caller and outlast the counter, so the pointer is taken
            // back before the counter goes out of scope.
            options.progress = nullptr;
        }
        WriteSimReport(args, report);
    });
}

struct TuneArgs {
    std::string scene;
    std::string rtp;
    // One of hit, lines or features, as the parser enforces; it is also repeated as typed in the
    // JSON output.
    std::string keep = "hit";
    std::string out;
    std::string spins = "4000000";
    std::string seed = "1";
    std::string threads;  ///< empty: every core of the machine
    bool exact = false;
    bool json = false;
};

void RunTune(const TuneArgs& args) {
    RunRefusing("tune", [&args] {
        analysis::TuneOptions o;
        // The simulation numbers are checked for a reel machine too, although only a drop machine
        // uses them.
        o.dropSpins = ParseWhole("--spins", args.spins, 1000, analysis::kMaxSpins);
        o.seed = ParseWhole("--seed", args.seed, 0);
        o.threads = ParseThreads(args.threads, analysis::kMaxThreads);
        o.targetRtp = ParsePositive("--rtp", args.rtp, 100);
        // Anything other than lines or features means hit. A new choice has to be added both here
        // and to the parser's list, or it would silently run as hit.
        o.keep = args.keep == "lines"      ? analysis::TuneKeep::Lines
                 : args.keep == "features" ? analysis::TuneKeep::Features
                                           : analysis::TuneKeep::Hit;
        o.wholeNumbers = !args.exact;
        const std::filesystem::path out = args.out;
        std::error_code ec;
        // Asked before tuning, which can take many simulations, so that work is not spent on a
        // file that cannot be written. With the error code, a path that cannot be examined counts
        // as absent here instead of throwing.
        if (std::filesystem::exists(out, ec))
            Fail("tune",
                 out.string() + " already exists; tune writes a new file and never replaces one");
        const analysis::TuneResult r = analysis::Tune(args.scene, o);
        // The scene is written beside OUT under a name of its own, read back and worked out as
        // any scene would be, and moved to OUT only when all of that went through: a machine the
        // loader refuses, or a failed write, leaves no file behind.
        platform::NewFile file(out);
        // Indented by one space a level, with the keys in the order of the original scene.
        file.Write(r.scene.dump(1) + "\n");
        double after = 0, se = 0;
        try {
            // Loads the temporary file and not the result in memory, so the figures below include
            // what writing and reading back does to the pays.
            const analysis::MachineModel tuned = analysis::LoadModel(file.Path());
            if (tuned.IsReel()) {
                after = analysis::ComputePar(tuned).rtp;
            } else {
                // The same spins and seed as in Tune replay the same cascades, so before and after
                // differ by the pays and not by chance.
                analysis::SimOptions sim;
                sim.spins = o.dropSpins;
                sim.seed = o.seed;
                sim.threads = o.threads;
                const analysis::SimReport report = analysis::Simulate(tuned, sim);
                after = report.Rtp();
                se = report.StandardError();
            }
        } catch (const analysis::AnalysisError& e) {
            std::string why = e.what();
            const std::string temp = file.Path().string();
            // The loader names the temporary file, which the user never chose, so each mention is
            // replaced by the output path. The position moves past the inserted text; otherwise an
            // output path that contains the temporary name would be matched forever.
            for (size_t at = 0; (at = why.find(temp, at)) != std::string::npos;
                 at += out.string().size())
                why.replace(at, temp.size(), out.string());
            Fail("tune",
                 "the tuned machine is refused, so " + out.string() + " was not written: " + why);
        }
        // Never replaces, even if a file of that name has appeared since the check at the start.
        file.Commit(platform::Replace::Never);
        if (args.json) {
            nlohmann::json j{{"machine", r.name},
                             {"machine_kind", r.drop ? "drop" : "reel"},
                             {"target_rtp", o.targetRtp},
                             {"keep", args.keep},
                             {"whole_numbers", o.wholeNumbers},
                             {"rtp_before", r.before},
                             {"rtp_after", after},
                             {"line_scale", r.lineScale},
                             {"pick_scale", r.pickScale},
                             {"output", out.string()}};
            // A reel machine's return is exact, so only a drop machine's output is marked as an
            // estimate, with what is needed to repeat it.
            if (r.drop) {
                j["estimated"] = true;
                j["standard_error"] = se;
                j["spins"] = o.dropSpins;
                j["seed"] = o.seed;
            }
            std::cout << j.dump(2) << std::endl;
            return;
        }
        char line[256];
        std::cout << "tuned " << r.name << " to " << out.string() << "\n";
        std::snprintf(
            line, sizeof line,
            "  return before   %.6f%%\n  target          %.6f%%\n"
            "  return after    %.6f%%%s\n",
            100 * r.before, 100 * o.targetRtp, 100 * after,
            r.drop ? " (simulated, same seed as before)" : " (exact, of the written file)");
        std::cout << line;
        if (r.drop) {
            // The factor 196 is 1.96 times 100, for percent: a standard error of 0.001 shows as
            // +-0.1960%.
            std::snprintf(line, sizeof line,
                          "  tolerance       +-%.4f%% (1.96 standard errors of %llu paid spins)\n",
                          196 * se, static_cast<unsigned long long>(o.dropSpins));
            std::cout << line;
        }
        // These are the factors before rounding, so a single pay in the file need not equal the
        // old pay times the factor.
        std::snprintf(line, sizeof line, "  line pays x %.6f, pick prizes x %.6f%s\n", r.lineScale,
                      r.pickScale,
                      o.wholeNumbers ? ", rounded to whole numbers (a pay above 0 stays at least 1)"
                                     : ", not rounded");
        std::cout << line;
    });
}

}  // namespace

constexpr const char* kProgressHelp =
    "a progress line on stderr every second, even when stderr is no terminal (on a terminal one "
    "shows anyway once a run takes two seconds)";

void AddAnalysisCommands(CLI::App& cli) {
    // The parser writes into these fields and the callback reads them after this function has
    // returned. The callback's copy of the shared pointer keeps the struct alive until then.
    auto par = std::make_shared<ParArgs>();
    CLI::App* parCmd = cli.add_subcommand(
        "par", "exact return, hit frequency and feature odds of a reel machine's scene");
    parCmd->add_option("scene", par->scene, "the machine's scene file (assets/scenes/*.json)")
        ->required();
    parCmd->add_flag("--json", par->json, "write only JSON to stdout");
    parCmd->add_flag("--progress", par->progress, kProgressHelp);
    parCmd->add_option("--spins", par->spins,
                       "paid spins simulated for what cannot be worked out exactly (a drop "
                       "machine's spread and odds; 1000 or more)");
    parCmd->add_option("--seed", par->seed, "seed of those simulations");
    parCmd->add_option("--threads", par->threads,
                       "threads of those simulations (default: the machine's cores); the "
                       "figures do not depend on it");
    // Runs only when this subcommand was given, after its options have been filled in.
    parCmd->callback([par] { RunPar(*par); });

    auto sim = std::make_shared<SimArgs>();
    CLI::App* simCmd = cli.add_subcommand(
        "sim",
        "Monte Carlo of paid spins of a machine's scene, with free spins, pick games and "
        "cascades");
    simCmd->add_option("scene", sim->scene, "the machine's scene file (assets/scenes/*.json)")
        ->required();
    simCmd->add_option("--spins", sim->spins, "paid spins to play (1 or more)")->required();
    simCmd->add_option("--threads", sim->threads,
                       "threads sharing the work (1 to " + std::to_string(analysis::kMaxThreads) +
                           "; the machine's cores unless told); the figures do not depend on "
                           "it");
    simCmd->add_option("--seed", sim->seed, "seed of the random streams (a whole number)");
    simCmd->add_flag("--json", sim->json, "write only JSON to stdout");
    simCmd->add_flag("--progress", sim->progress, kProgressHelp);
    simCmd->add_option("--histogram", sim->histogram, "write win-multiple buckets as CSV");
    simCmd->add_option("--plot", sim->plot, "render the win-multiple distribution to a PNG");
    simCmd
        ->add_option("--engine", sim->engine,
                     "rules: the shared rule functions (fast); game: the real machine running "
                     "headless with a bot (slow, one thread)")
        ->check(CLI::IsMember({"rules", "game"}));
    // Taken as text, so an omitted option can be told from a number and the default stays with the
    // library.
    simCmd->add_option("--chunk-spins", sim->chunkSpins,
                       "paid spins of each chunk of the run (each has its own random stream; "
                       "default " +
                           std::to_string(analysis::kChunkSpins) +
                           "): the figures depend on the seed and the chunk size only");
    simCmd->add_flag("--mpi", sim->mpi,
                     "one process of a run under mpirun: the processes share out the chunks and "
                     "the first one reports the figures of the same seed and chunk size");
    simCmd->callback([sim] { RunSim(*sim); });

    auto tune = std::make_shared<TuneArgs>();
    CLI::App* tuneCmd = cli.add_subcommand(
        "tune",
        "write a copy of a machine's scene whose return is the target, by scaling its pays");
    tuneCmd->add_option("scene", tune->scene, "the machine's scene file (assets/scenes/*.json)")
        ->required();
    tuneCmd->add_option("--rtp", tune->rtp, "the target return, 0.96 for 96%")->required();
    // The accepted words must match the ones RunTune compares with.
    tuneCmd
        ->add_option("--keep", tune->keep,
                     "hit: scale every pay alike (ratios and hit frequency stay); lines: keep the "
                     "line pays, scale the pick prizes; features: keep the pick prizes, scale the "
                     "line pays")
        ->check(CLI::IsMember({"hit", "lines", "features"}));
    // Required, since the command never writes over the scene it reads.
    tuneCmd->add_option("-o,--output", tune->out, "the tuned scene file to write")->required();
    tuneCmd->add_flag("--exact", tune->exact,
                      "write the scaled pays as they are, not rounded to whole numbers");
    tuneCmd->add_option("--spins", tune->spins, "drop machine: paid spins of each simulation");
    tuneCmd->add_option("--seed", tune->seed, "drop machine: seed of the simulations");
    tuneCmd->add_option("--threads", tune->threads,
                        "drop machine: threads of the simulations (the machine's cores unless "
                        "told)");
    tuneCmd->add_flag("--json", tune->json, "write only JSON to stdout");
    tuneCmd->callback([tune] { RunTune(*tune); });
}

}  // namespace app
