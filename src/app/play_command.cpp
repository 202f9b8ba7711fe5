/*
 * Runs the game in a window, either live or as a repeatable scripted session. The callback
 * validates the numbers, RunPlay reads the script and opens the session, and then one of two loops
 * steps it: RunScripted with fixed frames and timed input, RunLive with measured time and pacing.
 * Both loops fill the same FrameStats and finish a busy machine when a step reports the end.
 * RunPlay turns store failures into exit code 1 and closes the session before it prints
 * statistics.
 */
#include "app/play_command.h"

#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "app/number_options.h"
#include "machine/slot_machine.h"
#include "platform/store.h"
#if defined(SLOTS_HAVE_SDL)
#include "platform/sdl/desktop.h"
#endif

namespace app {

namespace fs = std::filesystem;
using platform::Key;

namespace {
// A day of fixed frames: more than any scripted session runs.
constexpr uint64_t kMaxFrames = 24 * 3600 * 60;

double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU time of one frame: the game's own thread (events, engine, draw calls), and the whole
// process, which adds the threads of the sound mixer and of a software rasteriser (Xvfb's GL).
class FrameTimer {
  public:
    // Construct this at the start of a frame: both clocks are read here, and Stop reports what was
    // spent since.
    FrameTimer()
        : thread_(CpuSeconds(CLOCK_THREAD_CPUTIME_ID)),
          process_(CpuSeconds(CLOCK_PROCESS_CPUTIME_ID)) {}
    // Adds one entry to each series, so the two stay equally long. It does not restart the clocks;
    // call it once per timer, after presenting, so that the cost of presenting is counted.
    void Stop(FrameStats& stats) const {
        stats.gameMs.push_back((CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread_) * 1000);
        stats.processMs.push_back((CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process_) * 1000);
    }

  private:
    double thread_, process_;
};

// Names match exactly, including case. A key added here also belongs in the list of ParseScript's
// error message.
std::optional<Key> KeyByName(const std::string& name) {
    static const std::pair<const char*, Key> names[] = {
        {"Space", Key::Space},
        {"Left", Key::Left},
        {"Right", Key::Right},
        {"Up", Key::Up},
        {"Down", Key::Down},
        {"P", Key::P},
        {"M", Key::M},
        {"H", Key::H},
        {"S", Key::S},
        {"F11", Key::F11},
        {"Escape", Key::Escape},
        {"Tab", Key::Tab},
        {"BackTab", Key::BackTab},
        {"Enter", Key::Enter},
    };
    for (auto& [n, k] : names)
        if (name == n) return k;
    return std::nullopt;
}
}  // namespace

// --- scripts -----------------------------------------------------------------------------------

std::vector<ScriptStep> ParseScript(std::istream& in, const std::string& name) {
    std::vector<ScriptStep> steps;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string first;
        // Extraction skips leading blanks, so an indented '#' still starts a comment and a line of
        // spaces counts as blank.
        if (!(words >> first) || first[0] == '#') continue;
        // It always throws, and the code after each call relies on that: the key branch, for
        // example, dereferences its optional right after the check.
        auto fail = [&](const std::string& why) {
            throw ScriptError(name + " line " + std::to_string(number) + ": " + why + " in \"" +
                              line +
                              "\"; expected \"<frame> tap <x> <y>\", \"<frame> touch <x> "
                              "<y>\", \"<frame> key <name>\", \"<frame> screenshot "
                              "<file.png>\" or \"<frame> expect <text>\"");
        };
        ScriptStep step;
        char* end = nullptr;
        // The end pointer rejects trailing characters such as "12x". A number too large for long
        // saturates and then fails the upper limit, which also keeps the cast to int within range.
        long frame = std::strtol(first.c_str(), &end, 10);
        if (*end != '\0' || frame < 1 || frame > 100'000'000)
            fail("the frame is not a whole number from 1");
        step.frame = static_cast<int>(frame);
        std::string command, rest;
        words >> command;
        if (command == "tap" || command == "touch") {
            step.kind = command == "tap" ? ScriptStep::Tap : ScriptStep::Touch;
            if (!(words >> step.at.x >> step.at.y)) fail("the point is missing or not two numbers");
        } else if (command == "key") {
            std::string keyName;
            words >> keyName;
            auto k = KeyByName(keyName);
            if (!k)
                fail("unknown key \"" + keyName +
                     "\" (Space, Left, Right, Up, Down, P, M, H, S, F11, Escape, Tab, BackTab, "
                     "Enter)");
            step.kind = ScriptStep::Key;
            step.key = *k;
        } else if (command == "screenshot") {
            std::string file;
            if (!(words >> file)) fail("the picture's file is missing");
            step.kind = ScriptStep::Screenshot;
            step.file = file;
        } else if (command == "expect") {
            // Takes the rest of the line, inner spaces included, so "5 expect FREE SPINS" looks
            // for both words and leaves nothing for the check of surplus words below.
            std::getline(words >> std::ws, step.text);
            if (step.text.empty()) fail("the text to expect is missing");
            step.kind = ScriptStep::Expect;
        } else {
            fail(command.empty() ? "the command is missing"
                                 : "unknown command \"" + command + "\"");
        }
        // Surplus words are refused, not ignored: "5 tap 10 20 30" fails on "30". A screenshot's
        // file name therefore cannot contain spaces.
        if (words >> rest) fail("unexpected \"" + rest + "\"");
        steps.push_back(step);
    }
    // RunScripted walks the steps with one advancing index and needs them in frame order. The
    // stable sort keeps steps of the same frame in the order they were written.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
    return steps;
}

// --- statistics --------------------------------------------------------------------------------

double FrameStats::Percentile(const std::vector<double>& ms, double p) {
    if (ms.empty()) return 0;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    // Ranks count from 1. With 4 samples, p 0.5 gives rank 2 and index 1, while p 0.99 gives 3.96,
    // rounded up to rank 4 and index 3. The clamp makes p 0 return the smallest sample.
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

void FrameStats::Print(std::ostream& out) const {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto line = [&](const char* what, const std::vector<double>& ms) {
        out << std::fixed << std::setprecision(2) << what << " over " << ms.size()
            << " frames: p50 " << Percentile(ms, 0.5) << " ms, p90 " << Percentile(ms, 0.9)
            << " ms, p99 " << Percentile(ms, 0.99) << " ms, max " << Percentile(ms, 1.0) << " ms\n";
    };
    line("frame CPU time of the game thread", gameMs);
    line("frame CPU time of the whole process (with mixer and rasteriser threads)", processMs);
    // Linux reports ru_maxrss in kilobytes, hence the single division by 1024.
    out << std::setprecision(1) << "peak resident memory: " << usage.ru_maxrss / 1024.0 << " MB\n";
}

#if defined(SLOTS_HAVE_SDL)

namespace {
// The desktop window's own constant: the headless build has no window to step.
constexpr double kFixedStep = platform::kFixedFrameSeconds;

// A steady clock, so changing the system time cannot make a frame jump. Its origin is arbitrary;
// only differences between two readings mean anything.
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool Save(PlaySession& s, const fs::path& file, std::ostream& err) {
    std::string why;
    if (platform::SavePng(s.Capture(), file, &why)) return true;
    err << "slots play: cannot save the screenshot: " << why << "\n";
    return false;
}

// Fixed 1/60 s frames, as fast as they go: the same session gives the same pictures.
// Some GUI text of the frame just drawn holds `text`.
bool Drawn(PlaySession& s, const std::string& text) {
    // The whole text must sit inside a single GUI command; words drawn by two separate commands do
    // not match together.
    for (const platform::GuiCommand& g : s.engine().LastDrawList().gui)
        if (g.text.find(text) != std::string::npos) return true;
    return false;
}

int RunScripted(PlaySession& s, const PlayOptions& o, const std::vector<ScriptStep>& steps,
                FrameStats& stats, std::ostream& err) {
    int last = o.frames;
    // An explicit frame count wins. Otherwise the run ends at the last step's frame, so steps at
    // 10 and 45 run 45 frames, and an empty script runs one.
    if (last <= 0) last = steps.empty() ? 1 : steps.back().frame;
    // Checked before the first frame, so a step that could never be reached is refused instead of
    // silently skipped: --frames 30 with a step at 45 fails at once.
    for (const ScriptStep& st : steps)
        if (st.frame > last) {
            err << "slots play: the script has a step at frame " << st.frame
                << " but the run ends at frame " << last << "\n";
            return 1;
        }
    size_t next = 0;
    for (int frame = 1; frame <= last; ++frame) {
        const FrameTimer timer;
        // Input goes in before the step so that this frame sees it. The pass uses its own index
        // and leaves next alone, because the loop after the step walks the same entries again for
        // pictures and expectations.
        for (size_t i = next; i < steps.size() && steps[i].frame == frame; ++i) {
            const ScriptStep& st = steps[i];
            if (st.kind == ScriptStep::Tap) s.desktop().PushTap(st.at);
            if (st.kind == ScriptStep::Touch) s.desktop().PushFingerTap(st.at);
            if (st.kind == ScriptStep::Key) s.desktop().PushKey(st.key);
        }
        if (!s.Step(kFixedStep)) {
            s.FinishBusyMachine();
            return 0;
        }
        // These need the frame that Step has just produced, so they run after it and before
        // Present. This loop advances next past every step of the frame, input steps included.
        for (; next < steps.size() && steps[next].frame == frame; ++next) {
            if (steps[next].kind == ScriptStep::Screenshot && !Save(s, steps[next].file, err))
                return 1;
            if (steps[next].kind == ScriptStep::Expect && !Drawn(s, steps[next].text)) {
                err << "slots play: frame " << frame << " shows no \"" << steps[next].text
                    << "\"; the script no longer shows what it says\n";
                return 1;
            }
        }
        if (frame == last && !o.screenshot.empty() && !Save(s, o.screenshot, err)) return 1;
        s.Present();
        timer.Stop(stats);
        if (s.engine().QuitRequested()) break;
    }
    return 0;
}

}  // namespace

// Real time at the display's rate while anything moves, slowly while nothing does (FramePacer);
// a frame that shows nothing new is not drawn. Between frames the loop waits for the window's
// events, so input is answered at once. A minimised window runs no frames and waits for the
// event that shows it again.
int RunLive(PlaySession& s, FrameStats& stats, const std::function<bool()>& goOn) {
    // The floor of 1 avoids a division by zero when no refresh rate is known; 60 Hz gives about
    // 16.7 ms.
    const double period = 1.0 / std::max(s.desktop().RefreshRate(), 1);
    s.RedrawOnlyChanges(true);
    FramePacer pacer;
    // Set one period back so that the first frame advances the game by about a normal step instead
    // of by zero.
    double last = WallSeconds() - period;
    while (!s.engine().QuitRequested() && (!goOn || goOn())) {
        const double start = WallSeconds();
        const FrameTimer timer;
        // After a long stall the game moves on by at most kLongestStep instead of catching up in
        // one leap.
        const double dt = std::clamp(start - last, 0.0, FramePacer::kLongestStep);
        last = start;
        if (!s.Step(dt)) {
            s.FinishBusyMachine();
            break;
        }
        // A hidden window adds no statistics and does not touch the pacer. The wait is limited to
        // a second so that the loop condition, goOn included, is still checked regularly.
        if (s.Hidden()) {
            s.desktop().WaitForEvents(1.0);
            last = WallSeconds();  // the time away is not the game's
            continue;
        }
        if (s.Drew()) s.Present();
        timer.Stop(stats);
        pacer.Frame(s.engine().DrawListChanged());
        const double next = pacer.Interval(period, s.engine().Time(), s.engine().NextTimedWake());
        // The time already spent, presenting included, comes off the interval: 16.7 ms less 5 ms
        // of work leaves 11.7, and the loop waits 10.7. The 1 ms margin allows for a late wake-up,
        // and remainders up to 2 ms are not waited for.
        const double left = next - (WallSeconds() - start);
        // With vsync a drawn frame has waited for the display already.
        if (left > 0.002) s.desktop().WaitForEvents(left - 0.001);
    }
    return 0;
}

#endif  // SLOTS_HAVE_SDL

#if defined(SLOTS_HAVE_SDL)
namespace {
// The error line as a sentence for a message box: without the command's name, capitalised.
void TellPlayer(const PlayOptions& o, const std::string& error) {
    std::string text = error;
    const std::string command = "slots play: ";
    // Searching from position 0 only tests for a prefix, so the same words later in the message
    // stay. "slots play: cannot open it" becomes "Cannot open it."
    if (text.rfind(command, 0) == 0) text.erase(0, command.size());
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (!text.empty() && text.back() != '.') text += '.';
    const std::string title = platform::DesktopOptions{}.title;
    if (o.tellPlayer)
        o.tellPlayer(title, text);
    else
        platform::Desktop::ShowError(title, text);
}
}  // namespace
#endif

int RunPlay(const PlayOptions& o, std::ostream& out, std::ostream& err) {
#if defined(SLOTS_HAVE_SDL)
    // The script is parsed before the session opens, so a mistake in it is reported without a
    // window appearing.
    std::vector<ScriptStep> steps;
    if (!o.script.empty()) {
        std::ifstream in(o.script);
        if (!in) {
            err << "slots play: cannot read the script " << o.script.string() << "\n";
            return 1;
        }
        try {
            steps = ParseScript(in, o.script.string());
        } catch (const ScriptError& e) {
            err << "slots play: " << e.what() << "\n";
            return 1;
        }
    }
    std::string error;
    int code = 0;
    auto session = PlaySession::Open(o, error, code);
    if (!session) {
        err << error << "\n";
        // Code 2: no display, so no box either.
        if (o.frames == 0 && o.script.empty() && code != 2) TellPlayer(o, error);
        return code;
    }
    FrameStats stats;
    try {
        // AddPlayCommand uses the same condition to turn vsync off; the two must agree, or a
        // scripted run would be held to the display's rate.
        if (o.frames > 0 || !o.script.empty())
            code = RunScripted(*session, o, steps, stats, err);
        else
            code = RunLive(*session, stats);
    } catch (const platform::StoreError& e) {
        // The progress can no longer be saved (disk full, folder gone): stop rather than play on
        // with coins that would be lost.
        err << "slots play: " << e.what() << "\n";
        code = 1;
    }
    // Covers a failure the session recorded instead of throwing. It overrides a 0 from the loop,
    // and it has to be read before the session is destroyed.
    if (!session->StoreFailure().empty()) {
        err << "slots play: " << session->StoreFailure()
            << " (the game stopped; the balance saved last is kept)\n";
        code = 1;
    }
    session.reset();
    if (o.stats) stats.Print(out);
    return code;
#else
    (void)o;
    (void)out;
    err << "slots play: this build has no desktop window (configured with SLOTS_HEADLESS_ONLY); "
        << kHeadlessHint << "\n";
    return 2;
#endif
}

void AddPlayCommand(CLI::App& cli) {
    auto* cmd = cli.add_subcommand("play", "Play the game in a window");
    // The callback shares ownership of these, since it runs during parsing, after this function
    // has returned. Frames and seed stay text until then, so ParseWhole words their errors.
    auto o = std::make_shared<PlayOptions>();
    auto frames = std::make_shared<std::string>();
    auto seed = std::make_shared<std::string>();
    cmd->add_option("--data-dir", o->dataDir,
                    "Folder of the saved progress (default: $XDG_DATA_HOME/golden-reels)");
    cmd->add_option("--scene", o->scene, "The scene to start in")->capture_default_str();
    auto* framesOpt =
        cmd->add_option("--frames", *frames, "Run this many fixed 1/60 s frames, then exit");
    cmd->add_option("--screenshot", o->screenshot, "Save the last frame as this PNG file");
    cmd->add_option("--script", o->script,
                    "Timed taps, keys and screenshots: lines \"<frame> tap <x> <y>\", \"<frame> "
                    "key <name>\", \"<frame> screenshot <file.png>\"")
        ->check(CLI::ExistingFile);
    cmd->add_flag("--stats", o->stats, "Print frame CPU time percentiles and peak memory at exit");
    auto* seedOpt =
        cmd->add_option("--seed", *seed, "Seed of the random source (default: the clock)");
    cmd->callback([o, frames, framesOpt, seed, seedOpt] {
        std::optional<uint64_t> seedValue;
        try {
            // The count separates an absent option from an empty one: --frames "" is still checked
            // and refused. The upper limit, 5,184,000 frames, fits an int.
            if (framesOpt->count() > 0)
                o->frames = static_cast<int>(ParseWhole("--frames", *frames, 1, kMaxFrames));
            // Zero is a valid seed, so an absent one is marked by an empty optional and not by a
            // special number.
            if (seedOpt->count() > 0) seedValue = ParseWhole("--seed", *seed, 0);
        } catch (const OptionError& e) {
            std::cerr << "slots play: " << e.what() << "\n";
            throw CLI::RuntimeError(1);
        }
        // A live run has no frame known in advance to be the last, so there would be no moment to
        // save the picture.
        if (!o->screenshot.empty() && o->frames <= 0 && o->script.empty())
            throw CLI::ValidationError("--screenshot",
                                       "needs --frames N or --script (when to save)");
        PlayOptions run = *o;
        run.seed = seedValue;
        run.vsync = run.frames <= 0 && run.script.empty();
        int code = RunPlay(run, std::cout, std::cerr);
        if (code != 0) throw CLI::RuntimeError(code);
    });
}

}  // namespace app
