#include "app/analysis_commands.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "analysis/engine_sim.h"
#include "analysis/par.h"
#include "analysis/report.h"
#include "analysis/scene_machine.h"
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
        if (!model.IsReel()) {
            // A drop machine has no exact sheet; say where its figures come from and succeed.
            if (args.json) {
                nlohmann::json j{{"machine", model.name},
                                 {"machine_kind", "drop"},
                                 {"figures_from", "sim"},
                                 {"message", analysis::DropParText(model.name)}};
                std::cout << j.dump(2) << std::endl;
            } else {
                std::cout << analysis::DropParText(model.name);
            }
            return;
        }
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
}

}  // namespace app
