#include "app/analysis_commands.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "analysis/engine_sim.h"
#include "analysis/par.h"
#include "analysis/report.h"
#include "analysis/scene_machine.h"
#include "analysis/tune.h"
#include "app/number_options.h"

namespace app {

namespace {

struct ParArgs {
    std::string scene;
    bool json = false;
};

struct SimArgs {
    std::string scene;
    // Numbers as typed; checked by the command for a plain message.
    std::string spins;
    std::string threads = "1";
    std::string seed = "1";
    bool json = false;
    std::string histogram;
    std::string plot;
    std::string engine = "rules";
};

[[noreturn]] void Fail(const char* command, const std::string& message) {
    std::cerr << "slots " << command << ": " << message << std::endl;
    throw CLI::RuntimeError(1);
}

/// While a run goes on and stderr is a terminal: percent done, spins per second, time left.
class ProgressLine {
  public:
    ProgressLine(uint64_t total, std::atomic<uint64_t>& done) : total_(total), done_(done) {
        if (!::isatty(2) || total == 0) return;
        thread_ = std::thread([this] { Run(); });
    }
    ~ProgressLine() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }

  private:
    void Run() {
        const auto start = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stop_; })) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double done = static_cast<double>(done_.load());
            const double rate = seconds > 0 ? done / seconds : 0;
            const double left = rate > 0 ? (static_cast<double>(total_) - done) / rate : 0;
            std::fprintf(stderr, "\r\033[K%5.1f%%  %.0f spins/s  %.0f s left",
                         100 * done / static_cast<double>(total_), rate, left);
            std::fflush(stderr);
        }
    }

    uint64_t total_;
    std::atomic<uint64_t>& done_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

void RunPar(const ParArgs& args) {
    try {
        const analysis::MachineModel model = analysis::LoadModel(args.scene);
        // A drop machine gets the exact figures of its first window and the pointer to sim.
        const analysis::ParReport par = analysis::ComputePar(model);
        if (args.json) {
            std::cout << analysis::ParJson(par).dump(2) << std::endl;
        } else {
            std::cout << analysis::ParText(par);
        }
    } catch (const analysis::AnalysisError& e) {
        Fail("par", e.what());
    }
}

void RunSim(const SimArgs& args) {
    uint64_t spins = 0, seed = 0;
    int threads = 1;
    try {
        spins = ParseWhole("--spins", args.spins, 1, analysis::kMaxSpins);
        threads = static_cast<int>(ParseWhole("--threads", args.threads, 1, analysis::kMaxThreads));
        seed = ParseWhole("--seed", args.seed, 0);
    } catch (const OptionError& e) {
        Fail("sim", e.what());
    }
    try {
        std::atomic<uint64_t> done{0};
        analysis::SimReport report;
        if (args.engine == "game") {
            analysis::EngineSimOptions options;
            options.spins = spins;
            options.seed = seed;
            options.progress = &done;
            ProgressLine progress(spins, done);
            report = analysis::SimulateGame(args.scene, options);
        } else {
            const analysis::MachineModel model = analysis::LoadModel(args.scene);
            analysis::SimOptions options;
            options.spins = spins;
            options.threads = threads;
            options.seed = seed;
            options.progress = &done;
            ProgressLine progress(spins, done);
            report = analysis::Simulate(model, options);
        }
        if (!args.histogram.empty()) analysis::WriteHistogramCsv(report, args.histogram);
        if (!args.plot.empty()) analysis::PlotHistogram(report, args.plot);
        if (args.json) {
            std::cout << analysis::SimJson(report).dump(2) << std::endl;
        } else {
            std::cout << analysis::SimText(report);
        }
    } catch (const analysis::AnalysisError& e) {
        Fail("sim", e.what());
    }
}

struct TuneArgs {
    std::string scene;
    std::string rtp;
    std::string keep = "hit";
    std::string out;
    std::string spins = "4000000";
    std::string seed = "1";
    std::string threads = "1";
    bool exact = false;
    bool json = false;
};

void RunTune(const TuneArgs& args) {
    analysis::TuneOptions o;
    try {
        o.dropSpins = ParseWhole("--spins", args.spins, 1000, analysis::kMaxSpins);
        o.seed = ParseWhole("--seed", args.seed, 0);
        o.threads =
            static_cast<int>(ParseWhole("--threads", args.threads, 1, analysis::kMaxThreads));
        o.targetRtp = ParsePositive("--rtp", args.rtp, 100);
    } catch (const OptionError& e) {
        Fail("tune", e.what());
    }
    o.keep = args.keep == "lines"      ? analysis::TuneKeep::Lines
             : args.keep == "features" ? analysis::TuneKeep::Features
                                       : analysis::TuneKeep::Hit;
    o.wholeNumbers = !args.exact;
    const std::filesystem::path out = args.out;
    std::error_code ec;
    if (std::filesystem::exists(out, ec))
        Fail("tune",
             out.string() + " already exists; tune writes a new file and never replaces one");
    try {
        const analysis::TuneResult r = analysis::Tune(args.scene, o);
        const std::filesystem::path part = out.string() + ".part";
        {
            std::ofstream file(part);
            file << r.scene.dump(1) << "\n";
            if (!file.flush()) {
                std::filesystem::remove(part, ec);
                Fail("tune", "cannot write " + out.string());
            }
        }
        std::filesystem::rename(part, out, ec);
        if (ec) {
            std::filesystem::remove(part, ec);
            Fail("tune", "cannot write " + out.string());
        }
        // The return of the file as written, worked out from it as any scene would be.
        const analysis::MachineModel tuned = analysis::LoadModel(out);
        double after = 0, se = 0;
        if (tuned.IsReel()) {
            after = analysis::ComputePar(tuned).rtp;
        } else {
            analysis::SimOptions sim;
            sim.spins = o.dropSpins;
            sim.seed = o.seed;
            sim.threads = o.threads;
            const analysis::SimReport report = analysis::Simulate(tuned, sim);
            after = report.Rtp();
            se = report.StandardError();
        }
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
            std::snprintf(line, sizeof line,
                          "  tolerance       +-%.4f%% (1.96 standard errors of %llu paid spins)\n",
                          196 * se, static_cast<unsigned long long>(o.dropSpins));
            std::cout << line;
        }
        std::snprintf(line, sizeof line, "  line pays x %.6f, pick prizes x %.6f%s\n", r.lineScale,
                      r.pickScale,
                      o.wholeNumbers ? ", rounded to whole numbers (a pay above 0 stays at least 1)"
                                     : ", not rounded");
        std::cout << line;
    } catch (const analysis::AnalysisError& e) {
        Fail("tune", e.what());
    }
}

}  // namespace

void AddAnalysisCommands(CLI::App& cli) {
    auto par = std::make_shared<ParArgs>();
    CLI::App* parCmd = cli.add_subcommand(
        "par", "exact return, hit frequency and feature odds of a reel machine's scene");
    parCmd->add_option("scene", par->scene, "the machine's scene file (assets/scenes/*.json)")
        ->required();
    parCmd->add_flag("--json", par->json, "write only JSON to stdout");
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
                           "); the figures do not depend on it");
    simCmd->add_option("--seed", sim->seed, "seed of the random streams (a whole number)");
    simCmd->add_flag("--json", sim->json, "write only JSON to stdout");
    simCmd->add_option("--histogram", sim->histogram, "write win-multiple buckets as CSV");
    simCmd->add_option("--plot", sim->plot, "render the win-multiple distribution to a PNG");
    simCmd
        ->add_option("--engine", sim->engine,
                     "rules: the shared rule functions (fast); game: the real machine running "
                     "headless with a bot (slow, one thread)")
        ->check(CLI::IsMember({"rules", "game"}));
    simCmd->callback([sim] { RunSim(*sim); });

    auto tune = std::make_shared<TuneArgs>();
    CLI::App* tuneCmd = cli.add_subcommand(
        "tune",
        "write a copy of a machine's scene whose return is the target, by scaling its pays");
    tuneCmd->add_option("scene", tune->scene, "the machine's scene file (assets/scenes/*.json)")
        ->required();
    tuneCmd->add_option("--rtp", tune->rtp, "the target return, 0.96 for 96%")->required();
    tuneCmd
        ->add_option("--keep", tune->keep,
                     "hit: scale every pay alike (ratios and hit frequency stay); lines: keep the "
                     "line pays, scale the pick prizes; features: keep the pick prizes, scale the "
                     "line pays")
        ->check(CLI::IsMember({"hit", "lines", "features"}));
    tuneCmd->add_option("-o,--output", tune->out, "the tuned scene file to write")->required();
    tuneCmd->add_flag("--exact", tune->exact,
                      "write the scaled pays as they are, not rounded to whole numbers");
    tuneCmd->add_option("--spins", tune->spins, "drop machine: paid spins of each simulation");
    tuneCmd->add_option("--seed", tune->seed, "drop machine: seed of the simulations");
    tuneCmd->add_option("--threads", tune->threads, "drop machine: threads of the simulations");
    tuneCmd->add_flag("--json", tune->json, "write only JSON to stdout");
    tuneCmd->callback([tune] { RunTune(*tune); });
}

}  // namespace app
