// `slots par` and `slots sim` as the designer runs them: JSON on stdout and nothing else, one
// clear line on stderr and exit status 1 for every file or machine they cannot work with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "support/slots_command.h"
#include "support/support.h"

namespace analysis_test {
namespace {

namespace fs = std::filesystem;

using Result = support::SlotsRun;
using support::RunSlots;

std::string Scene(const char* name) {
    return (support::AssetsDir() / "scenes" / name).string();
}

// The shipped reel machine with `edit` applied to its machine's component, written to `file`.
fs::path EditedReels(const fs::path& file, const std::function<void(nlohmann::json&)>& edit) {
    std::ifstream shipped(Scene("VegasReels.json"));
    nlohmann::json scene = nlohmann::json::parse(shipped);
    int edited = 0;
    std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& o) {
        if (o.contains("components"))
            for (auto& c : o["components"])
                if (c["type"] == "VegasSlots") {
                    edit(c);
                    ++edited;
                }
        if (o.contains("children"))
            for (auto& child : o["children"])
                walk(child);
    };
    for (auto& o : scene["objects"])
        walk(o);
    EXPECT_EQ(edited, 1) << "the shipped scene has one reel machine";
    std::ofstream(file) << scene.dump();
    return file;
}

// The shipped reel machine on its first three lines: the same kinds, names and features, and an
// exact sheet in a fraction of the time of nine lines (for what the commands print, not for the
// shipped figures).
std::string ThreeLineReels(const support::ScratchDir& dir) {
    return EditedReels(dir / "ThreeLines.json",
                       [](nlohmann::json& machine) {
                           auto& lines = machine["linesInfo"]["lineInfo"];
                           lines.erase(lines.begin() + 3, lines.end());
                       })
        .string();
}

// The one line a refusal prints (log lines of the loaded scene may come before it).
std::string LastLine(const std::string& text) {
    // Trailing newlines are removed first, or the last line would come out empty. A text with no
    // newline left is returned whole.
    std::string t = text;
    while (!t.empty() && t.back() == '\n')
        t.pop_back();
    const size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

TEST(Commands, ParWritesOnlyJsonWithItsFields) {
    support::ScratchDir dir("analysis");
    const std::string scene = ThreeLineReels(dir);
    const Result r = RunSlots({"par", scene, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);  // throws on anything but JSON
    for (const char* field : {"rtp", "line_rtp", "pick_rtp", "free_spins_rtp", "hit_frequency",
                              "free_spin_award_probability", "pick_game_probability",
                              "free_spins_awarded_per_spin", "free_spins_per_paid_spin"})
        EXPECT_TRUE(j.contains(field) && j[field].is_number()) << field;
    EXPECT_NEAR(j["rtp"].get<double>(),
                j["line_rtp"].get<double>() + j["pick_rtp"].get<double>() +
                    j["free_spins_rtp"].get<double>(),
                1e-12);
    EXPECT_NE(j["notes"].dump().find("uniform"), std::string::npos);
    // The largest line win names its kind as the scene does.
    EXPECT_EQ(j["max_line_win"]["kind_name"], "Wild");
    const Result text = RunSlots({"par", scene});
    EXPECT_NE(text.out.find("line bets (5 of Wild, kind 8)"), std::string::npos) << text.out;
}

TEST(Commands, AShippedSceneCanBeNamedWithoutItsPath) {
    // The drop machine's sheet is the quicker to work out; names are found alike for both.
    const Result byName = RunSlots({"par", "GemDrop", "--json"});
    const Result byFile = RunSlots({"par", Scene("GemDrop.json"), "--json"});
    ASSERT_EQ(byName.status, 0) << byName.err;
    EXPECT_EQ(nlohmann::json::parse(byName.out)["rtp"], nlohmann::json::parse(byFile.out)["rtp"]);
    const Result unknown = RunSlots({"par", "NoSuchMachine"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(LastLine(unknown.err).find("NoSuchMachine"), std::string::npos) << unknown.err;
}

TEST(Commands, ParOfADropMachineSendsTheDesignerToSim) {
    const Result r = RunSlots({"par", Scene("GemDrop.json")});
    // A drop machine is not an error for par: the status is 0 and the text names the command to
    // use instead.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("slots sim"), std::string::npos) << r.out;
}

// With --progress the progress line goes to stderr even when stderr is no terminal, and ends on
// the finished run; stdout stays the JSON alone. Without it, and off a terminal, stderr is quiet.
TEST(Commands, TheProgressLineGoesToStderrAndNeverIntoTheReport) {
    support::ScratchDir dir("analysis");
    const struct {
        std::vector<std::string> args;
        const char* last;
    } runs[] = {
        {{"par", ThreeLineReels(dir), "--json"}, "par: 100.0% of the sheet"},
        {{"sim", Scene("VegasReels.json"), "--spins", "20000", "--json"},
         "sim: 100.0% of the spins"},
        {{"sim", Scene("GemDrop.json"), "--spins", "5000", "--threads", "2", "--json"},
         "sim: 100.0% of the spins"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.args[0] + " " + run.args[1]);
        std::vector<std::string> args = run.args;
        args.push_back("--progress");
        const Result shown = RunSlots(args);
        ASSERT_EQ(shown.status, 0) << shown.err;
        EXPECT_TRUE(nlohmann::json::parse(shown.out).is_object());  // throws on anything else
        EXPECT_EQ(LastLine(shown.err).rfind(run.last, 0), 0u) << shown.err;
        const Result quiet = RunSlots(run.args);
        EXPECT_EQ(quiet.err.find("% of the"), std::string::npos) << quiet.err;
    }
}

TEST(Commands, SimWritesTheSameJsonForTheSameSeed) {
    // Runs one fixed command and returns its report without the two timing fields, which differ
    // from run to run. Seed and thread count are the same in both runs.
    auto run = [] {
        const Result r = RunSlots({"sim", Scene("VegasReels.json"), "--spins", "30000", "--threads",
                                   "3", "--seed", "9", "--json"});
        // EXPECT is used because the lambda returns a value, and an ASSERT can stand only in a
        // function returning void.
        EXPECT_EQ(r.status, 0) << r.err;
        nlohmann::json j = nlohmann::json::parse(r.out);
        j.erase("seconds");
        j.erase("spins_per_second");
        return j;
    };
    const nlohmann::json a = run();
    EXPECT_EQ(a, run());
    for (const char* field : {"spins", "rtp", "hit_frequency", "sd", "max_win"})
        EXPECT_TRUE(a.contains(field) && a[field].is_number()) << field;
    ASSERT_TRUE(a["rtp_ci95"].is_array());
    ASSERT_EQ(a["rtp_ci95"].size(), 2u);
    // The two ends of the interval must lie strictly on either side of the estimate, so an
    // interval of zero width fails.
    EXPECT_LT(a["rtp_ci95"][0].get<double>(), a["rtp"].get<double>());
    EXPECT_GT(a["rtp_ci95"][1].get<double>(), a["rtp"].get<double>());
    EXPECT_EQ(a["spins"], 30000);
}

TEST(Commands, SimRunsOnTheMachinesCoresUnlessToldWithTheSameFigures) {
    auto run = [](std::vector<std::string> extra) {
        std::vector<std::string> args = {
            "sim", Scene("GemDrop.json"), "--spins", "40000", "--seed", "3", "--json"};
        args.insert(args.end(), extra.begin(), extra.end());
        const Result r = RunSlots(args);
        EXPECT_EQ(r.status, 0) << r.err;
        nlohmann::json j = nlohmann::json::parse(r.out);
        j.erase("seconds");
        j.erase("spins_per_second");
        return j;
    };
    nlohmann::json cores = run({}), one = run({"--threads", "1"});
    const unsigned expected = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(cores["threads"], std::min(expected, 256u));
    EXPECT_EQ(one["threads"], 1);
    cores.erase("threads");
    one.erase("threads");
    EXPECT_EQ(cores, one);
}

TEST(Commands, SimOnTheGameWritesOnlyItsProgressToStderr) {
    const Result r = RunSlots(
        {"sim", "VegasReels", "--engine", "game", "--spins", "30", "--json", "--progress"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["spins"], 30);
    // Every line is the progress line: none of the machine's log (ad timers, the store) shows.
    std::istringstream lines(r.err);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_EQ(line.rfind("sim: ", 0), 0u) << line;
    EXPECT_GE(count, 1);
    EXPECT_EQ(LastLine(r.err).rfind("sim: 100.0% of the spins", 0), 0u) << r.err;
}

TEST(Commands, SimWritesTheHistogramAndThePlot) {
    support::ScratchDir dir("analysis");
    const fs::path csv = dir / "wins.csv", png = dir / "wins.png";
    const Result r = RunSlots({"sim", Scene("GemDrop.json"), "--spins", "20000", "--histogram",
                               csv.string(), "--plot", png.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(csv);
    std::string header, line;
    std::getline(in, header);
    EXPECT_EQ(header, "lower,upper,count,fraction");
    long total = 0;
    while (std::getline(in, line)) {
        const size_t a = line.find(','), b = line.find(',', a + 1), c = line.find(',', b + 1);
        total += std::stol(line.substr(b + 1, c - b - 1));
    }
    EXPECT_EQ(total, 20000);
    std::ifstream pic(png, std::ios::binary);
    char magic[4] = {};
    pic.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// A file name or a scene name holding a newline and a gnuplot command: the command must not run,
// whatever becomes of the picture.
TEST(Commands, NamesReachingThePlotAreNeverRunAsCommands) {
    support::ScratchDir dir("analysis");
    const fs::path before = fs::current_path();
    fs::current_path(dir / "");  // a marker touched by a command would land here
    const std::string evil = "w\nsystem(\"touch pwned\")\nset output 'x";
    fs::copy_file(Scene("GemDrop.json"), dir / (evil + ".json"));
    struct Case {
        const char* what;
        std::string scene, plot;
    };
    const Case cases[] = {
        {"the plot's file name", Scene("GemDrop.json"), (dir / (evil + ".png")).string()},
        {"the scene's name", (dir / (evil + ".json")).string(), (dir / "plain.png").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = RunSlots({"sim", c.scene, "--spins", "200", "--plot", c.plot});
        EXPECT_FALSE(fs::exists(dir / "pwned")) << r.err;
        EXPECT_EQ(r.status, 0) << r.err;
    }
    EXPECT_TRUE(fs::exists(dir / (evil + ".png")));
    // The plain name was rendered, with the odd title as text.
    EXPECT_TRUE(fs::exists(dir / "plain.png"));
    fs::current_path(before);
}

TEST(Commands, PlotWithoutGnuplotSaysWhatIsMissing) {
    support::ScratchDir dir("analysis");
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir / "empty").c_str(), 1);
    const Result r = RunSlots(
        {"sim", Scene("VegasReels.json"), "--spins", "1000", "--plot", (dir / "w.png").string()});
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(LastLine(r.err).find("gnuplot"), std::string::npos) << r.err;
}

// Numbers on the command line: one line saying what is wanted, exit status 1, nothing run.
TEST(Commands, NumericOptionsSayWhatTheyTake) {
    const std::string reel = Scene("VegasReels.json");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // The rows add the refused text in quotes. The very long number does not fit in 64 bits and
    // must be refused like the others rather than wrapped into range.
    const std::string spins = "--spins must be a whole number from 1 to 1000000000000, got ";
    const std::vector<Case> cases = {
        {{"sim", reel, "--spins", "0"}, spins + "\"0\""},
        {{"sim", reel, "--spins", "-1"}, spins + "\"-1\""},
        {{"sim", reel, "--spins", "abc"}, spins + "\"abc\""},
        {{"sim", reel, "--spins", "2.5"}, spins + "\"2.5\""},
        {{"sim", reel, "--spins", "99999999999999999999999"}, spins},
        {{"sim", reel, "--spins", "10", "--threads", "0"},
         "--threads must be a whole number from 1 to 256, got \"0\""},
        {{"sim", reel, "--spins", "10", "--threads", "100000"},
         "--threads must be a whole number from 1 to 256, got \"100000\""},
        {{"sim", reel, "--spins", "10", "--seed", "-3"},
         "--seed must be a whole number of at least 0, got \"-3\""},
        {{"play", "--frames", "0"}, "--frames must be a whole number from 1 to "},
        {{"play", "--frames", "10", "--seed", "x"}, "--seed must be a whole number of at least 0"},
        {{"bot", "--data-dir", "unused", "--seconds", "0"},
         "--seconds must be a number above 0 and at most "},
        {{"bot", "--data-dir", "unused", "--seconds", "nan"}, "--seconds must be a number above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Result r = RunSlots(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.empty()) << r.out;
        // The first newline must also be the last character, which means exactly one finished
        // line. Empty output would pass this comparison, and the next check catches it.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_EQ(r.err.rfind("slots " + c.args[0] + ": " + c.says, 0), 0u) << r.err;
    }
    // The bot rows name this directory as their data directory. It must not appear, because the
    // numbers are checked before anything is created.
    EXPECT_FALSE(fs::exists("unused"));
}

// The machine component's pays in a scene file: line multipliers by kind, then the pick prizes.
std::vector<double> PaysIn(const fs::path& file, bool prizes) {
    std::ifstream in(file);
    const nlohmann::json scene = nlohmann::json::parse(in);
    std::vector<double> pays;
    // Held in a std::function so that it can call itself for child objects, since the machine
    // component may sit at any depth.
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& o) {
        for (const auto& c : o.value("components", nlohmann::json::array())) {
            if (c["type"] != "VegasSlots" && c["type"] != "DropSlots") continue;
            if (prizes) {
                for (const auto& p : c["bonusInfo"]["winningAmounts"])
                    pays.push_back(p.get<double>());
            } else {
                // Four values per kind in a fixed order, with a missing one read as 0. A kind with
                // only xThree = 4 gives 0, 4, 0, 0, so the lists of two files can be compared
                // position by position.
                for (const auto& k : c["iconInfo"])
                    for (const char* f : {"xTwo", "xThree", "xFour", "xFive"})
                        pays.push_back(k.value(f, 0.0));
            }
        }
        for (const auto& child : o.value("children", nlohmann::json::array()))
            visit(child);
    };
    for (const auto& o : scene["objects"])
        visit(o);
    return pays;
}

TEST(Commands, TuneWritesAReelMachineAtTheTargetReturn) {
    support::ScratchDir dir("analysis");
    struct Case {
        const char* keep;
        bool exact;
        double tolerance;  // of the written file's exact return against the target
    };
    const Case cases[] = {
        {"hit", true, 1e-6},
        {"lines", true, 1e-6},
        {"features", true, 1e-6},
        // Whole-number pays cannot hit any target: the nearest rounding, honestly reported.
        {"hit", false, 2e-3},
    };
    const fs::path shipped = Scene("VegasReels.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keep) + (c.exact ? " exact" : " whole"));
        const fs::path out = dir / (std::string(c.keep) + (c.exact ? "-exact" : "") + ".json");
        std::vector<std::string> args = {"tune", "VegasReels", "--rtp",      "0.96",  "--keep",
                                         c.keep, "-o",         out.string(), "--json"};
        if (c.exact) args.push_back("--exact");
        const Result r = RunSlots(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const nlohmann::json j = nlohmann::json::parse(r.out);
        const Result par = RunSlots({"par", out.string(), "--json"});
        ASSERT_EQ(par.status, 0) << par.err;
        const double rtp = nlohmann::json::parse(par.out)["rtp"].get<double>();
        EXPECT_NEAR(rtp, 0.96, c.tolerance);
        EXPECT_NEAR(j["rtp_after"].get<double>(), rtp, 1e-12) << "the return it reports is real";
        if (std::string(c.keep) == "lines") {
            EXPECT_EQ(PaysIn(out, false), PaysIn(shipped, false));
        }
        if (std::string(c.keep) == "features") {
            EXPECT_EQ(PaysIn(out, true), PaysIn(shipped, true));
        }
        if (!c.exact) {
            for (double p : PaysIn(out, false))
                EXPECT_EQ(p, std::round(p)) << "whole numbers";
        }
    }
    // An existing file is never replaced; a target the kept part already passes is refused.
    const fs::path taken = dir / "hit-exact.json";
    const Result again = RunSlots({"tune", "VegasReels", "--rtp", "0.9", "-o", taken.string()});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(LastLine(again.err).find("already exists"), std::string::npos) << again.err;
    const Result low = RunSlots({"tune", "VegasReels", "--rtp", "0.3", "--keep", "lines", "-o",
                                 (dir / "low.json").string()});
    EXPECT_EQ(low.status, 1);
    EXPECT_NE(LastLine(low.err).find("--keep lines cannot reach it"), std::string::npos) << low.err;
    EXPECT_FALSE(fs::exists(dir / "low.json"));
}

TEST(Commands, TuneScalesADropMachineBySimulation) {
    support::ScratchDir dir("analysis");
    const fs::path out = dir / "drop.json";
    const Result r = RunSlots({"tune", Scene("GemDrop.json"), "--rtp", "0.9", "--exact", "--spins",
                               "20000", "-o", out.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["estimated"], true);
    EXPECT_GT(j["standard_error"].get<double>(), 0);
    // The same seed replays the same cascades, so the scaled pays land on the target.
    EXPECT_NEAR(j["rtp_after"].get<double>(), 0.9, 1e-5);
}

// The lines of a file but those naming a pay, in order: what a diff with another leaves.
std::vector<std::string> LinesBesidesPays(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        bool pay = false;
        for (const char* field : {"\"xTwo\"", "\"xThree\"", "\"xFour\"", "\"xFive\""})
            pay = pay || line.find(field) != std::string::npos;
        if (!pay) lines.push_back(line);
    }
    return lines;
}

TEST(Commands, TuneOfADropMachineWithWholePaysSearchesTheFactorsNearIt) {
    support::ScratchDir dir("analysis");
    // The factor target / return rounds most pays back to what they were; the search finds
    // rounded pays within the simulation's interval, and the file differs only in its pays.
    const fs::path out = dir / "drop95.json";
    const Result r = RunSlots(
        {"tune", "GemDrop", "--rtp", "0.95", "--spins", "1000000", "-o", out.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_LE(std::abs(j["rtp_after"].get<double>() - 0.95),
              1.96 * j["standard_error"].get<double>())
        << r.out;
    for (double p : PaysIn(out, false))
        EXPECT_EQ(p, std::round(p)) << "whole numbers";
    // The same text but the pays: keys in the shipped order, the same layout.
    const fs::path copy = dir / "copy.json";
    {
        std::ifstream in(Scene("GemDrop.json"));
        std::ofstream(copy) << nlohmann::ordered_json::parse(in).dump(1) << "\n";
    }
    EXPECT_EQ(LinesBesidesPays(out), LinesBesidesPays(copy));

    // Pays of 1 step by whole multiples: no rounding comes near half as much again.
    std::ifstream in(Scene("GemDrop.json"));
    nlohmann::json scene = nlohmann::json::parse(in);
    std::function<void(nlohmann::json&)> ones = [&](nlohmann::json& o) {
        if (o.contains("components"))
            for (auto& c : o["components"])
                if (c.contains("iconInfo"))
                    for (auto& k : c["iconInfo"])
                        for (const char* f : {"xThree", "xFour", "xFive"})
                            if (k.value(f, 0.0) > 0) k[f] = 1;
        if (o.contains("children"))
            for (auto& child : o["children"])
                ones(child);
    };
    for (auto& o : scene["objects"])
        ones(o);
    const fs::path flat = dir / "flat.json";
    std::ofstream(flat) << scene.dump();
    const Result sim = RunSlots({"sim", flat.string(), "--spins", "100000", "--json"});
    ASSERT_EQ(sim.status, 0) << sim.err;
    const double rtp = nlohmann::json::parse(sim.out)["rtp"].get<double>();
    const fs::path missed = dir / "missed.json";
    const Result miss = RunSlots({"tune", flat.string(), "--rtp", std::to_string(1.45 * rtp),
                                  "--spins", "100000", "-o", missed.string()});
    EXPECT_EQ(miss.status, 1);
    EXPECT_TRUE(miss.out.empty()) << miss.out;
    EXPECT_NE(LastLine(miss.err).find("with whole-number pays the nearest return is"),
              std::string::npos)
        << miss.err;
    EXPECT_FALSE(fs::exists(missed));
}

// A tuned machine the loader refuses is reported, and neither the file nor a part of it is left.
TEST(Commands, TuneLeavesNothingWhenItsOwnResultIsRefused) {
    support::ScratchDir dir("analysis");
    const fs::path out = dir / "tuned.json";
    const Result r = RunSlots({"tune", "VegasReels", "--rtp", "100", "-o", out.string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(LastLine(r.err).find("was not written"), std::string::npos) << r.err;
    EXPECT_NE(LastLine(r.err).find(out.string()), std::string::npos) << r.err;
    EXPECT_EQ(LastLine(r.err).find(".part"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(dir / "")) << "a file was left behind";
}

// What the tools write lands at its name as a new file: a symlink planted there (or at the
// name a careless writer would use on the way) never leads the write into another file, and an
// output name is only ever a name, never a command.
TEST(Commands, OutputsAreNeverWrittenThroughALinkNorRunAsACommand) {
    support::ScratchDir dir("analysis");
    const fs::path victim = dir / "victim.txt";
    { std::ofstream(victim) << "precious"; }
    for (const char* name : {"tuned.json.part", "wins.csv", "wins.png"})
        fs::create_symlink(victim, dir / name);
    const Result tune =
        RunSlots({"tune", "VegasReels", "--rtp", "0.9", "-o", (dir / "tuned.json").string()});
    EXPECT_EQ(tune.status, 0) << tune.err;
    const Result sim =
        RunSlots({"sim", Scene("GemDrop.json"), "--spins", "200", "--histogram",
                  (dir / "wins.csv").string(), "--plot", (dir / "wins.png").string()});
    EXPECT_EQ(sim.status, 0) << sim.err;
    std::ifstream in(victim);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "precious");
    for (const char* name : {"tuned.json", "wins.csv", "wins.png"})
        EXPECT_TRUE(fs::is_regular_file(dir / name) && !fs::is_symlink(dir / name)) << name;

    // gnuplot reads an output name beginning with '|' as a command to run.
    const fs::path before = fs::current_path();
    fs::current_path(dir / "");
    const Result pipe =
        RunSlots({"sim", Scene("GemDrop.json"), "--spins", "200", "--plot", "|touch pwned"});
    fs::current_path(before);
    EXPECT_EQ(pipe.status, 0) << pipe.err;
    EXPECT_FALSE(fs::exists(dir / "pwned")) << "the name was run";
    EXPECT_TRUE(fs::is_regular_file(dir / "|touch pwned")) << "the plot is a file of that name";
}

TEST(Commands, RefusalsAreOneClearLine) {
    support::ScratchDir dir("analysis");
    { std::ofstream(dir / "broken.json") << "{\"objects\": [ {\"name\": 3} "; }
    // The shipped reel machine with scatters as common as its fruit: free spins never end.
    bool spoiled = false;
    EditedReels(dir / "endless.json", [&spoiled](nlohmann::json& machine) {
        for (auto& k : machine["iconInfo"]) {
            if (k["iconType"] != "Scatter") continue;
            k["frequency"] = "MostCommon";
            spoiled = true;
        }
    });
    ASSERT_TRUE(spoiled);

    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::string missing = (dir / "nowhere.json").string();
    const std::vector<Case> cases = {
        {{"par", missing}, "scene file not found: " + missing},
        {{"sim", missing, "--spins", "10"}, "scene file not found"},
        {{"par", (dir / "broken.json").string()}, "broken.json"},
        {{"par", Scene("Lobby.json")}, "is not a machine scene"},
        {{"par", (dir / "endless.json").string()}, "free spins never end"},
        {{"sim", (dir / "endless.json").string(), "--spins", "10"}, "free spins never end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const Result r = RunSlots(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.empty()) << r.out;
        const std::string line = LastLine(r.err);
        EXPECT_EQ(line.rfind("slots " + c.args[0] + ": ", 0), 0u) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace analysis_test
