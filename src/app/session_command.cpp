/*
 * Adds the session subcommand, which simulates many players on one machine and reports how long
 * their coins last. The parser stores the options as text; RunSession turns them into
 * SessionOptions, reads the gift from a lobby scene when asked, loads the machine and runs the
 * simulation. The one SessionReport that comes back feeds the optional plot and then either the
 * JSON or the text on stdout. Both writers read the options back out of the report, so the
 * settings they print are those stored with the figures.
 */
#include "app/session_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "analysis/safe_output.h"
#include "analysis/scene_machine.h"
#include "analysis/session.h"
#include "analysis/sim.h"
#include "app/command_options.h"
#include "app/number_options.h"
#include "lobby/lobby.h"
#include "machine/slot_machine.h"
#include "platform/engine.h"

// POSIX leaves this declaration to the program; it lets gnuplot inherit the environment unchanged.
extern char** environ;

namespace app {

namespace {

// A player plays a spin every six seconds or so: the reels' turn, the win's count-up and the
// player's own pause.
constexpr const char* kDefaultSpinsPerHour = "600";

struct SessionArgs {
    std::string scene;
    // These three have no default because their options are required; RunSession parses them.
    std::string players, coins, spins;
    bool gift = false, videos = false, json = false;
    std::string spinsPerHour = kDefaultSpinsPerHour;
    std::string plot;
    std::string seed = "1";
    std::string threads;
    std::string lobby = "Lobby";
};

// Reads a coin amount, where fractions and zero are allowed. std::from_chars ignores the locale,
// so the decimal sign is a point everywhere; "1e3" gives 1000.
double ParseCoins(const std::string& option, const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, v);
    // The whole text must be used up: for "12x" the parse stops at the x, short of the end, and is
    // refused. The isfinite test is needed because from_chars also accepts "inf" and "nan".
    if (text.empty() || ec != std::errc() || at != end || !std::isfinite(v) || v < 0)
        throw OptionError(option + " must be a number of at least 0, got \"" + text + "\"");
    return v;
}

// The gift as the lobby scene configures it: the game's own amount and period.
std::pair<double, double> LobbyGift(const std::string& scene) {
    // The engine owns the lobby component, so this handle has to live until both values are copied
    // into the returned pair. The first object with a lobby decides.
    const auto headless = analysis::LoadScene(scene, {});
    for (platform::SceneObject* o : headless->engine().AllObjects())
        if (const lobby::Lobby* l = o->GetComponent<lobby::Lobby>())
            return {l->collectionAmount, double(l->hoursBetweenCollection)};
    throw analysis::AnalysisError(scene + " holds no lobby, so it gives no gift");
}

// Builds the machine-readable report. Options that were off, a median that was not reached and the
// open top of the last band are written as null, so their keys are present in each report.
nlohmann::json Json(const analysis::SessionReport& r) {
    const analysis::SessionOptions& o = r.options;
    nlohmann::json broke = nlohmann::json::array();
    for (const auto& [spins, share] : r.brokeBy)
        broke.push_back({{"spins", spins}, {"broke", share}});
    nlohmann::json bands = nlohmann::json::array();
    // The edges are multiples of the starting coins: with 1000 coins, an edge of 2 would stand for
    // a balance of 2000.
    const auto edge = [&](size_t i) { return analysis::kBalanceEdges[i] * o.coins; };
    // Band 0 holds balances below one bet and band 1 runs from one bet to the first edge. From
    // there band b lies between edges b-2 and b-1, so band 3 goes from edge 1 to edge 2. Band 1
    // needs its own case because b - 2 would wrap around in an unsigned index. The last band has
    // no upper edge, so kBalanceEdges must hold two entries fewer than there are bands.
    for (size_t b = 0; b < analysis::kBalanceBands; ++b) {
        nlohmann::json band{{"share", r.endBands[b]}};
        if (b == 0) {
            band["balance"] = "below one bet";
        } else {
            band["from"] = b == 1 ? r.totalBet : edge(b - 2);
            band["to"] = b + 1 < analysis::kBalanceBands ? nlohmann::json(edge(b - 1))
                                                         : nlohmann::json(nullptr);
        }
        bands.push_back(band);
    }
    // Both arms of each conditional have to be json values, hence the explicit
    // nlohmann::json(nullptr). The five entries of endBalance are percentiles in rising order, the
    // same order Text relies on.
    return {
        {"machine", r.name},
        {"total_bet", r.totalBet},
        {"players", o.players},
        {"coins", o.coins},
        {"spins", o.spins},
        {"seed", o.seed},
        {"gift", o.gift ? nlohmann::json{{"coins", o.giftCoins},
                                         {"every_hours", o.giftHours},
                                         {"spins_per_hour", o.spinsPerHour}}
                        : nlohmann::json(nullptr)},
        {"videos", o.videos ? nlohmann::json{{"coins", o.videoCoins}} : nlohmann::json(nullptr)},
        {"broke_by", broke},
        {"median_spins_to_broke",
         r.medianSpinsToBroke ? nlohmann::json(*r.medianSpinsToBroke) : nlohmann::json(nullptr)},
        {"broke_at_end", r.brokeAtEnd},
        {"end_balance",
         {{"p5", r.endBalance[0]},
          {"p25", r.endBalance[1]},
          {"p50", r.endBalance[2]},
          {"p75", r.endBalance[3]},
          {"p95", r.endBalance[4]},
          {"mean", r.meanEndBalance},
          {"bands", bands}}},
        {"spins_per_player", r.spinsPerPlayer},
        {"videos_per_player", r.videosPerPlayer},
        {"gifts_per_player", r.giftsPerPlayer}};
}

// Writes the same report for a reader at the terminal. The one buffer serves each formatted piece,
// so a piece must be appended to the stream before the next snprintf overwrites it.
std::string Text(const analysis::SessionReport& r) {
    const analysis::SessionOptions& o = r.options;
    std::ostringstream s;
    char line[200];
    std::snprintf(line, sizeof line,
                  "session of %s: %llu players, %g coins each, up to %llu paid spins at %g a "
                  "spin\n",
                  r.name.c_str(), static_cast<unsigned long long>(o.players), o.coins,
                  static_cast<unsigned long long>(o.spins), r.totalBet);
    s << line;
    if (o.gift) {
        std::snprintf(line, sizeof line,
                      "  the lobby's gift: %g coins every %g hours of play, at %g spins an hour\n",
                      o.giftCoins, o.giftHours, o.spinsPerHour);
        s << line;
    }
    if (o.videos) {
        std::snprintf(line, sizeof line, "  a rewarded video (%g coins) whenever broke\n",
                      o.videoCoins);
        s << line;
    }
    s << "  broke by spin:";
    // Shares are fractions of the players, so 0.25 is printed as 25.0%.
    for (const auto& [spins, share] : r.brokeBy) {
        std::snprintf(line, sizeof line, " %llu: %.1f%%", static_cast<unsigned long long>(spins),
                      100 * share);
        s << line;
    }
    s << "\n";
    // Without a median, the number of spins simulated is the only bound that can be given, so the
    // line says "more than" that.
    if (r.medianSpinsToBroke) {
        std::snprintf(line, sizeof line, "  median spins to broke  %.0f\n", *r.medianSpinsToBroke);
    } else {
        std::snprintf(line, sizeof line,
                      "  median spins to broke  more than %llu (half never were)\n",
                      static_cast<unsigned long long>(o.spins));
    }
    s << line;
    std::snprintf(line, sizeof line,
                  "  end balance  5%% %.2f, 25%% %.2f, median %.2f, 75%% %.2f, 95%% %.2f, mean "
                  "%.2f; broke at the end %.1f%%\n",
                  r.endBalance[0], r.endBalance[1], r.endBalance[2], r.endBalance[3],
                  r.endBalance[4], r.meanEndBalance, 100 * r.brokeAtEnd);
    s << line;
    std::snprintf(line, sizeof line,
                  "  per player: %.1f paid spins played, %.2f videos watched, %.2f gifts\n",
                  r.spinsPerPlayer, r.videosPerPlayer, r.giftsPerPlayer);
    s << line;
    return s.str();
}

// The broke curve as a PNG through gnuplot. The script and the picture live in a private folder
// beside the target under fixed names, so nothing the user names is ever read by gnuplot, and the
// picture is moved to its name only when complete (never replacing a file).
void Plot(const analysis::SessionReport& r, const std::filesystem::path& png) {
    // RunSession has already checked this name, but the simulation ran in between and a file may
    // have appeared since.
    analysis::RefuseExisting(png);
    analysis::PrivateFolder work(png);
    std::ostringstream script;
    // The points go into a data block inside the script, so no separate data file is needed. The
    // curve is given a starting point of 0 0, ahead of the simulated ones. The picture's relative
    // name works because the child process changes into the private folder first.
    script << "set terminal png size 960,540\nset output 'plot.png'\n"
              "set xlabel 'paid spins'\nset ylabel 'share of players broke'\n"
              "set yrange [0:1]\nset grid\nunset key\n$data << EOD\n0 0\n";
    for (const auto& [spins, share] : r.brokeBy)
        script << spins << " " << share << "\n";
    script << "EOD\nplot $data with lines lw 2\n";
    analysis::WriteNewFile(work.Path() / "plot.gp", script.str());
    const std::string folder = work.Path().string();
    // argv takes pointers to writable characters, which string literals are not, so the two words
    // live in strings that outlast the spawn call.
    std::string program = "gnuplot", file = "plot.gp";
    char* argv[] = {program.data(), file.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Anything gnuplot prints is dropped, which keeps stdout pure JSON under --json.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns the error number itself instead of setting errno.
    // Failing to start the program is reported apart from a program that ran and failed.
    const int rc = posix_spawnp(&pid, "gnuplot", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw analysis::AnalysisError("--plot needs gnuplot (Debian package gnuplot-nox)");
    int status = 0;
    // The exit code means something only after a normal exit, so WIFEXITED is tested first; a
    // gnuplot killed by a signal counts as a failure too.
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw analysis::AnalysisError("gnuplot could not render the plot");
    analysis::MoveIntoPlace(work.Path() / "plot.png", png);
}

void RunSession(const SessionArgs& args) {
    RunRefusing("session", [&args] {
        analysis::SessionOptions o;
        o.players = ParseWhole("--players", args.players, 1, analysis::kMaxSessionPlayers);
        o.coins = ParseCoins("--coins", args.coins);
        o.spins = ParseWhole("--spins", args.spins, 1, analysis::kMaxSessionSpins);
        o.spinsPerHour = ParsePositive("--spins-per-hour", args.spinsPerHour, 1e6);
        o.seed = ParseWhole("--seed", args.seed, 0);
        o.threads = ParseThreads(args.threads, 8);
        // Checked before any scene is loaded, so a taken name does not cost a whole simulation.
        if (!args.plot.empty()) analysis::RefuseExisting(args.plot);
        o.gift = args.gift;
        o.videos = args.videos;
        o.videoCoins = common::kAdRewardCoins;
        // The lobby scene is loaded only for --gift; without that flag --lobby has no effect.
        if (o.gift) std::tie(o.giftCoins, o.giftHours) = LobbyGift(args.lobby);
        const analysis::MachineModel model = analysis::LoadModel(args.scene);
        const analysis::SessionReport report = analysis::SimulateSessions(model, o);
        // The plot comes before any output, so if it throws, no report has been printed.
        if (!args.plot.empty()) Plot(report, args.plot);
        if (args.json) {
            std::cout << Json(report).dump(2) << std::endl;
        } else {
            std::cout << Text(report);
        }
    });
}

}  // namespace

void AddSessionCommand(CLI::App& cli) {
    // Shared with the callback, which runs during parsing, when this function's locals are gone.
    auto args = std::make_shared<SessionArgs>();
    CLI::App* cmd = cli.add_subcommand(
        "session", "how long a balance lasts: players broke by spin, end balances");
    cmd->add_option("scene", args->scene, "the machine's scene file (assets/scenes/*.json)")
        ->required();
    cmd->add_option("--players", args->players, "players to follow (1 or more)")->required();
    cmd->add_option("--coins", args->coins, "each player's coins at the start (0 or more)")
        ->required();
    cmd->add_option("--spins", args->spins, "paid spins each player plays at most (1 or more)")
        ->required();
    cmd->add_flag("--gift", args->gift,
                  "the lobby's coin gift, as its scene sets it (500 coins every 2 hours in the "
                  "shipped lobby), every so many hours of play; a broke player waits for it");
    // The default is spliced in from the constant, but the 6 seconds are written by hand: 3600 /
    // 600 = 6. Change both together.
    cmd->add_option("--spins-per-hour", args->spinsPerHour,
                    std::string("the pace of play that turns spins into hours for the gift "
                                "(default ") +
                        kDefaultSpinsPerHour + ", a spin every 6 seconds)");
    cmd->add_option("--lobby", args->lobby, "the lobby scene whose gift --gift pays");
    cmd->add_flag("--videos", args->videos,
                  "a broke player watches a rewarded video and plays on, credited as the "
                  "machines credit one");
    cmd->add_flag("--json", args->json, "write only JSON to stdout");
    cmd->add_option("--plot", args->plot, "render the share of players broke to a new PNG");
    cmd->add_option("--seed", args->seed, "seed of the players' random streams");
    cmd->add_option("--threads", args->threads,
                    "threads sharing the players (default: the cores, up to 8); the figures do "
                    "not depend on it");
    cmd->callback([args] { RunSession(*args); });
}

}  // namespace app
